#pragma once
// Application fonts: the icon font, and colour emoji ahead of monochrome symbol glyphs.

namespace lg {

// Call once after the toolkit starts and before the first widget is drawn.
void installFonts();

} // namespace lg
