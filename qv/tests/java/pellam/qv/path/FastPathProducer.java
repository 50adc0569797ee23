package pellam.qv.path;

/** A whole path held elsewhere. */
public interface FastPathProducer {
    void getBox(float[] box);
    void sendTo(PathConsumer consumer);
}
