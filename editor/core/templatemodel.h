#pragma once

#include <QString>

#include <array>

// The vocabulary of the template document: frame ids and names, the standard
// frame catalogue, the editor page's special element ids and the placeholder
// tokens. The document itself lives in the browser; these are the names every
// part of the editor uses to address it.
namespace lmf::editor {

inline const QString kFrameIdPrefix = QStringLiteral("frame#");

// "Main Heading Text" → "frame#Main_Heading_Text".
QString frameIdFromName(const QString &name);
// "frame#Main_Heading_Text" → "Main Heading Text".
QString frameNameFromId(const QString &id);
// An element is a frame when its id contains "frame#" anywhere.
bool isFrameId(const QString &id);

// A style length as a whole number: "" → 0, "20px" → 20 (letter case of the
// unit ignored); a fraction rounds to the nearest whole number (halves to
// even); text that is not a number gives 0.
int pixelValue(const QString &styleText);

// What a standard frame shows until the user changes it.
enum class DefaultContent {
    Name,                 // the frame's name as plain text
    NameThenSampleText,   // the name, then the sample text
    NameOverViewerImage,  // the name, over the sample viewer image
    ClientBranding,
    PortalBranding,
    FunctionButtons,
    PageLinkButton,
    ThumbnailsTable,
    ViewerToolbar,
    PlanImage,
    DropDownMenuBar,
};

struct StandardFrame {
    int number; // 1..25, the position in the catalogue and in project files
    const char *name;
    const char *id;
    DefaultContent content;
    const char *overflow; // "hidden" or "auto"
};

// The 25 standard frames in their fixed order.
inline constexpr std::array<StandardFrame, 25> kStandardFrames = {{
    {1, "Main Heading Text", "frame#Main_Heading_Text", DefaultContent::Name, "hidden"},
    {2, "General Text", "frame#General_Text", DefaultContent::NameThenSampleText, "auto"},
    {3, "Sub Heading Text", "frame#Sub_Heading_Text", DefaultContent::Name, "hidden"},
    {4, "Client Branding", "frame#Client_Branding", DefaultContent::ClientBranding, "auto"},
    {5, "Portal Branding", "frame#Portal_Branding", DefaultContent::PortalBranding, "auto"},
    {6, "Functions Buttons", "frame#Functions_Buttons", DefaultContent::FunctionButtons, "auto"},
    {7, "Action Buttons", "frame#Action_Buttons", DefaultContent::PageLinkButton, "auto"},
    {8, "Viewer Frame", "frame#Viewer_Frame", DefaultContent::Name, "hidden"},
    {9, "Thumbnails Frame", "frame#Thumbnails_Frame", DefaultContent::ThumbnailsTable, "auto"},
    {10, "External Links", "frame#External_Links", DefaultContent::Name, "hidden"},
    {11, "View Controls Frame", "frame#View_Controls_Frame", DefaultContent::ViewerToolbar, "hidden"},
    {12, "Detailed Image Text", "frame#Detailed_Image_Text", DefaultContent::NameThenSampleText, "auto"},
    {13, "Help Frame", "frame#Help_Frame", DefaultContent::Name, "auto"},
    {14, "Email Frame", "frame#Email_Frame", DefaultContent::Name, "auto"},
    {15, "Floorplan", "frame#Floorplan", DefaultContent::PlanImage, "auto"},
    {16, "Viewer", "frame#Viewer", DefaultContent::NameOverViewerImage, "hidden"},
    {17, "Drop Down Menu", "frame#Drop_Down_Menu", DefaultContent::DropDownMenuBar, "hidden"},
    {18, "User Defined Frame 1", "frame#User_Defined_Frame_1", DefaultContent::Name, "hidden"},
    {19, "User Defined Frame 2", "frame#User_Defined_Frame_2", DefaultContent::Name, "hidden"},
    {20, "User Defined Frame 3", "frame#User_Defined_Frame_3", DefaultContent::Name, "hidden"},
    {21, "User Defined Frame 4", "frame#User_Defined_Frame_4", DefaultContent::Name, "hidden"},
    {22, "User Defined Frame 5", "frame#User_Defined_Frame_5", DefaultContent::Name, "hidden"},
    {23, "User Defined Frame 6", "frame#User_Defined_Frame_6", DefaultContent::Name, "hidden"},
    {24, "User Defined Frame 7", "frame#User_Defined_Frame_7", DefaultContent::Name, "hidden"},
    {25, "User Defined Frame 8", "frame#User_Defined_Frame_8", DefaultContent::Name, "hidden"},
}};

// The viewer frame keeps the aspect ratio 552 to 288 when scaled.
inline constexpr const char *kViewerFrameId = "frame#Viewer";
inline constexpr int kViewerAspectWidth = 552;
inline constexpr int kViewerAspectHeight = 288;

// Elements of the editor page that are never frames.
namespace elementIds {
inline const QString bodyId = QStringLiteral("bodyId");         // the page body; selected = no frame
inline const QString pageSize = QStringLiteral("pageSize");     // outline of the page size
inline const QString grid = QStringLiteral("grid");             // background grid layer
inline const QString workArea = QStringLiteral("workArea");     // "Visible Area" guide
inline const QString editFrame = QStringLiteral("editFrame");   // outline of the selected frame
inline const QString moveIcon = QStringLiteral("moveIcon");     // move handle
inline const QString yScaleIcon = QStringLiteral("yScaleIcon"); // height handle
inline const QString xScaleIcon = QStringLiteral("xScaleIcon"); // width handle
// Inside the thumbnails frame's content.
inline const QString thumbnailsTable = QStringLiteral("thmbTabId");
inline const QString stillDesc = QStringLiteral("stillDesc");
inline const QString objDesc = QStringLiteral("objDesc");
inline const QString panoDesc = QStringLiteral("panoDesc");
inline const QString aniDesc = QStringLiteral("aniDesc");
inline const QString planDesc = QStringLiteral("planDesc");
} // namespace elementIds

namespace tokens {
// Content not yet chosen while a frame is built; replaced by the frame's name.
inline const QString nothing = QStringLiteral("#nothing#");
// Offered by callers as the page-link button's label.
inline const QString replacableText = QStringLiteral("#replacableText#");
// Background image entries of older project files that mean "no image".
inline const QString legacyNoImage = QStringLiteral("%40None%41");
inline const QString legacyInvisibleImage = QStringLiteral("%40Invisible%41");
} // namespace tokens

} // namespace lmf::editor
