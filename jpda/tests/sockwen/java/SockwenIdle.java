// The program a debugged virtual machine would run; the debugger ends the machine first.
public class SockwenIdle {
    public static void main(String[] args) {
        System.out.println("SockwenIdle ran: the debugger did not end the virtual machine");
    }
}
