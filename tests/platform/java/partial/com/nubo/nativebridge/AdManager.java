package com.nubo.nativebridge;

// A broken plug-in: most methods are missing, one has the wrong signature, one throws, and
// there is no native method for answers.
public final class AdManager {
    public static int showAdIntCalls = 0;

    public static boolean IsAdVideoEnable() { throw new IllegalStateException("no ad network"); }
    public static int IsAdInterEnable() { return 1; }
    public static void ShowAdInt() { ++showAdIntCalls; }
}
