#pragma once
// The program's own pictures, drawn when first asked for so that no image file has to travel
// with the program.
#include <QIcon>
#include <QPixmap>

namespace orvane::app {

// Tool-button glyphs, 16 x 16.
QIcon OddsGlyph();         // a betting ticket
QIcon HorseGlyph();        // a horseshoe
QIcon InformationGlyph();  // an "i" in a blue disc
QIcon ResultsGlyph();      // a cup
QIcon PreRaceGlyph();      // a stopwatch
QIcon FolderGlyph();       // a folder
QIcon ItemsGlyph();        // a list with a tick
QIcon HelpGlyph();         // a "?" in a blue disc
QIcon ExitGlyph();         // a door with an arrow

// The main window's background, 320 x 240: a pale turf with the rails of a course.
QPixmap BackgroundPicture();

// The about box's icon, 32 x 32.
QPixmap AboutIcon();
// The same picture in the sizes a window icon is shown in.
QIcon ProgramIcon();

}  // namespace orvane::app
