#pragma once

#include <QString>

// Resources compiled into boothwise_base: the texture atlas, the default localisation
// document and the UI fonts. The library is static, so the resource data is linked in
// only when initEmbeddedResources() is called.

// Paths of the embedded files (Qt resource system).
inline constexpr char ATLAS_IMAGE_PATH[] = ":/atlas/atlas.png";
inline constexpr char ATLAS_INDEX_PATH[] = ":/atlas/atlas.xml";
inline constexpr char DEFAULT_LOCALIZATION_PATH[] = ":/localization/default.xml";
inline constexpr char UI_FONT_REGULAR_PATH[] = ":/fonts/SourceSansPro-Regular.ttf";
inline constexpr char UI_FONT_BOLD_PATH[] = ":/fonts/SourceSansPro-Bold.ttf";

// Registers the resources and loads the two UI fonts into QFontDatabase. Safe to call
// more than once; the fonts are loaded by the first call made while a QGuiApplication
// exists. It also makes the font names "SourceSansPro" (the link text renderer's face)
// and "Helvetica" (typed text) resolve to the embedded font where the system has no
// font of that name.
void initEmbeddedResources();

// Family name of the embedded UI font (Source Sans Pro, regular and bold); empty when
// the fonts could not be loaded, so a QFont built from it falls back to the default.
QString uiFontFamily();

// Family to use for the link text renderer's "SourceSansPro" face: the regular weight of
// the embedded UI font.
QString linkFontFamily();
