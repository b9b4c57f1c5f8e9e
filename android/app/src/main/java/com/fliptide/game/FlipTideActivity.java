package com.fliptide.game;

import android.os.Bundle;
import android.system.ErrnoException;
import android.system.Os;
import android.util.Log;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

import org.libsdl.app.SDLActivity;

// The game's activity: SDL's runs the native main loop; this one only names the libraries, puts
// the data files where the native code reads them (a folder, named by FLIPTIDE_CONTENT_DIR) and
// gives the saves a home.
public class FlipTideActivity extends SDLActivity {
    private static final String TAG = "FlipTide";

    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "main"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        File data = new File(getFilesDir(), "data");
        try {
            unpackData(data);
            Os.setenv("FLIPTIDE_CONTENT_DIR", data.getAbsolutePath(), true);
            // Saves go to the data folder of the desktop's convention; here it is the app's own.
            Os.setenv("XDG_DATA_HOME", getFilesDir().getAbsolutePath(), true);
        } catch (IOException | ErrnoException e) {
            Log.e(TAG, "Data files cannot be unpacked: " + e);
        }
        super.onCreate(savedInstanceState);
    }

    // Copied on every start: a new version of the game brings new data files.
    private void unpackData(File dir) throws IOException {
        if (!dir.isDirectory() && !dir.mkdirs()) throw new IOException("cannot make " + dir);
        String[] names = getAssets().list("data");
        if (names == null) return;
        byte[] buffer = new byte[64 * 1024];
        for (String name : names) {
            try (InputStream in = getAssets().open("data/" + name);
                 OutputStream out = new FileOutputStream(new File(dir, name))) {
                for (int n; (n = in.read(buffer)) > 0; ) out.write(buffer, 0, n);
            }
        }
    }
}
