package zvtest;

// Methods and fields of every type for the bridge's calls and lookups.
public class Sample {
    public boolean z = true;
    public byte b = -1;
    public char c = '\uffff';
    public short s = -2;
    public int i = 7;
    public long j = 1L << 40;
    public float f = 1.5f;
    public double d = 2.25;
    public String str = "h\u00e9llo";
    public String empty = "";
    public String none = null;
    public Object number = Integer.valueOf(5);

    public static String lastMain = "";
    public static int lastVoid = 0;

    public static double sDouble(double x) { return x * 2; }
    public static float sFloat(float x) { return x * 2; }
    public static long sLong(long x) { return x * 2; }
    public static int sInt(int x) { return x * 2; }
    public static short sShort(short x) { return (short) (x * 2); }
    public static char sChar(char x) { return (char) (x + 1); }
    public static byte sByte(byte x) { return (byte) (x * 2); }
    public static boolean sBoolean(boolean x) { return !x; }
    public static void sVoid(int x) { lastVoid = x; }
    public static int seven() { return 7; }
    public static int mixed(int i, boolean z, String s, double d) {
        return (i == 42 && z && s.equals("hello") && d == 2.5) ? 1 : 0;
    }

    public double mDouble(double x) { return x + d; }
    public float mFloat(float x) { return x + f; }
    public long mLong(long x) { return x + j; }
    public int mInt(int x) { return x + i; }
    public short mShort(short x) { return (short) (x + s); }
    public char mChar(char x) { return (char) (x + 2); }
    public byte mByte(byte x) { return (byte) (x + b); }
    public boolean mBoolean(boolean x) { return x && z; }
    public void mVoid(int x) { i = x; }
    public Object mObject() { return str; }
    public Object mNull() { return null; }
    public int instSeven() { return 7; }

    public static double boomDouble() { throw new IllegalStateException("static boom"); }
    public static void boomVoid() { throw new IllegalStateException("static void boom"); }
    public int boomInt() { throw new IllegalArgumentException("instance boom"); }
    public void boomMember() { throw new IllegalArgumentException("member boom"); }

    // Neither a message nor a printed trace.
    public static class Quiet extends RuntimeException {
        public Quiet() { super((String) null); }
        @Override
        public void printStackTrace(java.io.PrintWriter w) { }
    }

    public static void quiet() { throw new Quiet(); }

    public static void main(String[] a) {
        lastMain = a.length + ":" + String.join("|", a);
    }
}
