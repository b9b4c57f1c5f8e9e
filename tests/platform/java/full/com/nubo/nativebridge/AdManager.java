package com.nubo.nativebridge;

// Test double of the ads plug-in: records every call the game makes and lets the test send the
// plug-in's answers, from the calling thread or from a thread of its own.
public final class AdManager {
    public static boolean videoReady = false;
    public static boolean interReady = false;
    private static final StringBuilder calls = new StringBuilder();

    // Bound by the game at start.
    public static native void sendMessage(String object, String method);

    public static boolean IsAdVideoEnable() { record("IsAdVideoEnable"); return videoReady; }
    public static boolean IsAdInterEnable() { record("IsAdInterEnable"); return interReady; }
    public static void ShowAdInt() { record("ShowAdInt"); }
    public static void ShowAdVideo() { record("ShowAdVideo"); }
    public static void ShowRate() { record("ShowRate"); }
    public static void showExitPopUp() { record("showExitPopUp"); }

    // The calls since the last take, space separated.
    public static synchronized String takeCalls() {
        String out = calls.toString().trim();
        calls.setLength(0);
        return out;
    }

    public static Thread answerFromThread(final String object, final String method) {
        Thread t = new Thread(() -> sendMessage(object, method), "plug-in answers");
        t.start();
        return t;
    }

    private static synchronized void record(String name) { calls.append(name).append(' '); }
}
