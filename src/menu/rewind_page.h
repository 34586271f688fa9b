// The rewind page's state: how far back the chosen moment lies.
#pragma once

struct RewindPage {
    int position = 0;  // snapshots back from the newest (0 = now)
};

// Seconds with one decimal ("12.3") of `snapshots` rewind steps on a
// machine of `region` (the step is 3 frames).
void rewind_time_text(int snapshots, int region, char* out, int size);
