#pragma once
// The toolkit's item-data roles that the log viewer sets or reads. The numbers are the toolkit's;
// its views draw and click by them.

#include <Qt>

namespace VexaGUIToolkit {

enum CItemDataRole : int {
    RowFilteredOutRole = 356,      // cell of column 0: a non-empty text hides the row in a keyed proxy
    HeaderLockedRole = 389,        // header: the section stays in place
    HeaderAlwaysShownRole = 390,   // header: the section cannot be hidden
    PixmapClickRole = 436,         // cell: an icon whose clicks the view reports with this role
    HeaderFilterIconRole = 617,    // header: the filter icon drawn in the section
    BackupPixmapRole = 798,        // cell: the "Pixmap" text of an XML log backup
    VideoFileRole = 799,           // cell: a log entry's clip GUID
    PictureFileRole = 800,         // cell: a log entry's capture GUID
};

}  // namespace VexaGUIToolkit
