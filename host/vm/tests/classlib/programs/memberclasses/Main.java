package memberclasses;

import java.lang.reflect.Modifier;

// The member classes a class declares, public or not, in the order its class file lists them;
// local and anonymous classes and the members of other classes it names are not among them.
class Other {
    static class Member {
    }

    private interface Hidden {
    }
}

public class Main {
    public static class PublicNested {
        class InnerOfNested {
        }
    }

    private static class PrivateNested {
    }

    class Inner {
    }

    protected interface Shape {
        final class Unit implements Shape {
        }
    }

    enum Color { RED, GREEN }

    abstract static class Base {
    }

    @interface Marker {
    }

    static void list(String what, Class<?> c) {
        Class<?>[] members = c.getDeclaredClasses();
        StringBuilder sb = new StringBuilder(what).append(": ").append(members.length);
        for (Class<?> m : members) {
            sb.append(' ').append(m.getName()).append('(').append(Modifier.toString(m.getModifiers())).append(')');
            if (m.getDeclaringClass() != c) {
                sb.append(" declared by ").append(m.getDeclaringClass());
            }
        }
        System.out.println(sb);
    }

    public static void main(String[] args) {
        class Local {
        }
        Runnable anonymous = new Runnable() {
            public void run() {
            }
        };
        Other.Member member = new Other.Member();
        System.out.println(new Local().getClass().getName() + " " + anonymous.getClass().getName() + " "
                + member.getClass().getName());
        // The shape of another suite's inner-class test: the member classes of a class by simple name.
        Class<?>[] found = Main.class.getDeclaredClasses();
        StringBuilder names = new StringBuilder();
        for (Class<?> c : found) {
            names.append(c.getSimpleName()).append(c.isInterface() ? "/interface" : "").append(' ');
        }
        System.out.println("suite: " + found.length + " " + names.toString().trim());
        list("Main", Main.class);
        list("PublicNested", PublicNested.class);
        list("Shape", Shape.class);
        list("Inner", Inner.class);
        list("Local", Local.class);
        list("anonymous", anonymous.getClass());
        list("Other", Other.class);
        list("Member", Other.Member.class);
        list("int", int.class);
        list("array", Main[].class);
    }
}
