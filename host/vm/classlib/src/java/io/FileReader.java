package java.io;

public class FileReader extends InputStreamReader {
    public FileReader(String fileName) throws FileNotFoundException {
        super(new FileInputStream(fileName));
    }

    public FileReader(FileDescriptor fd) {
        super(new FileInputStream(fd));
    }
}
