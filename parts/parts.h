// The entry operations of the show's effect parts, in play order.
#pragma once

void introPart();
void openingPart();
void dotTorusPart();
void tintBoxPart();
void pointsAndBumpPart();
void shakingCutoutsPart();
void bumpLightPart();
void bandRevealPart();
void maskDissolvePart();
void scrollerPart();
void closingImagePart();
