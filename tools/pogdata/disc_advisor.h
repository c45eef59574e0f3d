// The advisor picture "ADV320"/"ADV640": the figure's body frames, its faces,
// its props and the speech bubble's pieces, in the colours every level
// palette holds (the picture is drawn with the level's palette).
#pragma once

#include "tools/pogdata/disc.h"

// Where the pieces lie at 320 x 240 (doubled for 640 x 480); the layout table
// ASIZE is written from the same numbers.
struct DiscAdvisorGeometry {
    int body_w, body_h;           // body frames 0..6 side by side from (0, 0)
    int face_x, face_y, face_w;   // faces 0..4 side by side from (0, body_h); square
    int bubble_x, bubble_y, piece;  // the nine bubble pieces, 3 x 3
    int prop_x, prop_y, prop_size;  // props 0..11 side by side
};

Bytes disc_advisor_picture(int scale, const DiscAdvisorGeometry& g);
