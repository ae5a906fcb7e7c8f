// One frame of the tinting box: the part's loop runs it, and the benchmark measures the same
// code.
#pragma once

// One frame: turn the box, fill its silhouette into the mask (workBuffer4), raise every masked
// pixel of the frame (workBuffer3) by 16, lay the overlay piece during order 11 rows 6..24,
// show the frame and start the next one from the background. Returns false once order 11 has
// reached row 55; the frame has been shown by then.
bool runBoxFrame();
