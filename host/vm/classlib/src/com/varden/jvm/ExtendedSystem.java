package com.varden.jvm;

/**
 * Array services of the virtual machine. Compiled code may carry out a call of one of them as
 * the operation it stands for (an allocation, an allocation and a copy).
 */
public final class ExtendedSystem {
    private ExtendedSystem() {
    }

    /**
     * A new array of {@code size} elements of {@code elementClass}, a reference class or the
     * {@code TYPE} class of a primitive type. {@code extra} is a hint of the caller's that this
     * machine does not use.
     *
     * @throws NullPointerException when {@code elementClass} is null
     * @throws IllegalArgumentException when {@code elementClass} is {@code void}
     * @throws NegativeArraySizeException when {@code size} is negative
     */
    public static native Object newArray(Class elementClass, int size, Object extra);

    /**
     * A new array of the type of {@code array} with {@code newLength} elements, whose first
     * {@code count} elements are those of {@code array} from index {@code start} on.
     *
     * @throws NullPointerException when {@code array} is null
     * @throws IllegalArgumentException when {@code array} is not an array
     * @throws NegativeArraySizeException when {@code newLength} is negative
     * @throws ArrayIndexOutOfBoundsException when the range to copy does not lie in
     *         {@code array} or {@code count} exceeds {@code newLength}
     */
    public static native Object resizeArray(int newLength, Object array, int start, int count);
}
