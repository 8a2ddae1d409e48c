// The part of a text that a cell, a list entry or a tooltip can show at its size. Measuring and
// drawing a text costs as much as the text is long, whatever the box it lies in; a text from a
// backup may hold a megabyte. Only the lines that can meet the box, and of each line only the
// characters that can reach across its width, are handed on to be measured or drawn; the whole
// text stays with its record.
#pragma once

#include <wx/font.h>
#include <wx/string.h>

#include <cstddef>

class wxDC;
class wxWindow;

class TextClip {
  public:
    virtual ~TextClip() = default;

    // Which lines of a text a box shows, by how the text is placed in it:
    // - kFirst: from the top down; the first lines show.
    // - kMiddleOfText: handed to the device context whole and centred on its whole height; the
    //   middle lines show. A line break at its end starts one more (empty) line.
    // - kMiddleOfGridValue: a grid cell's value, which the grid draws line by line centred on
    //   their height; the middle lines show. A line break at its end adds no line.
    enum class Lines { kFirst, kMiddleOfText, kMiddleOfGridValue };

    // Lines and characters per line that a box can show.
    struct Room {
        std::size_t lines = 0;
        std::size_t chars = 0;
    };

    // What a box of width x height pixels can show in the font of dc, or in font: every line
    // at least half a line of the font high and every character at least as wide as the font's
    // narrowest, with a margin. Each font is measured once.
    static Room For(const wxDC& dc, int width, int height);
    static Room For(const wxFont& font, int width, int height);

    // The lines of text ("\n", "\r\n" and "\r" end a line) that a box of room can show: the first
    // room.lines ones, or a middle run of them chosen so that every line keeps its place in the
    // box (of the same count as the text's lines, odd or even, and over the box's height), with
    // the line breaks between them. A line longer than twice room.chars keeps its first and its
    // last room.chars characters (one more at the end so that the count keeps whether the line's
    // own was odd or even): its start shows where it begins, its end where a right-to-left line
    // begins, and shortening it in the middle with an ellipsis keeps both as the whole line would.
    // A text within the room comes back as it is.
    static wxString Clip(const wxString& text, Room room, Lines lines);

    // A tooltip for window: the whole text when a screen can hold it, else as much of it as a
    // screen can hold, followed by "...".
    static wxString Tooltip(const wxString& text, wxWindow* window);
};
