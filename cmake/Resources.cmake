# Embedded resources of boothwise_base: the texture atlas (drawn at build time by
# tools/atlasgen), the default localisation document and the UI fonts.
#
# Sets for the caller:
#   BOOTHWISE_RESOURCE_SOURCES  generated rcc source to compile into boothwise_base
#   BOOTHWISE_RESOURCE_DEPENDS  targets boothwise_base must wait for
# The library is static, so users call initEmbeddedResources() (src/platform/EmbeddedResources.h),
# which runs Q_INIT_RESOURCE(boothwise_resources).

set(BOOTHWISE_ICON_FONT
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
    CACHE FILEPATH "Material Icons font the atlas icons are drawn from")
if(NOT EXISTS "${BOOTHWISE_ICON_FONT}")
    message(FATAL_ERROR "Material Icons font not found at ${BOOTHWISE_ICON_FONT} "
                        "(Debian package fonts-material-design-icons-iconfont)")
endif()

set(_res_src "${CMAKE_CURRENT_SOURCE_DIR}/resources")
set(_res_bin "${CMAKE_CURRENT_BINARY_DIR}/resources")
set(_atlas_png "${_res_bin}/atlas/atlas.png")
set(_atlas_xml "${_res_bin}/atlas/atlas.xml")

add_subdirectory(tools/atlasgen)

add_custom_command(
    OUTPUT "${_atlas_png}" "${_atlas_xml}"
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:atlasgen>
            --icon-font "${BOOTHWISE_ICON_FONT}"
            --bold-font "${_res_src}/fonts/SourceSansPro-Bold.ttf"
            --out-dir "${_res_bin}/atlas"
    DEPENDS atlasgen "${BOOTHWISE_ICON_FONT}" "${_res_src}/fonts/SourceSansPro-Bold.ttf"
    COMMENT "Drawing the texture atlas"
    VERBATIM)
add_custom_target(boothwise_atlas DEPENDS "${_atlas_png}" "${_atlas_xml}")

# The resource file lists absolute paths, so it can live in the build tree.
set(_qrc "${_res_bin}/boothwise_resources.qrc")
set(_qrc_text [=[<!DOCTYPE RCC>
<RCC version="1.0">
  <qresource prefix="/atlas">
    <file alias="atlas.png">@ATLAS_PNG@</file>
    <file alias="atlas.xml">@ATLAS_XML@</file>
  </qresource>
  <qresource prefix="/localization">
    <file alias="default.xml">@RES_SRC@/localization/default.xml</file>
  </qresource>
  <qresource prefix="/fonts">
    <file alias="SourceSansPro-Regular.ttf">@RES_SRC@/fonts/SourceSansPro-Regular.ttf</file>
    <file alias="SourceSansPro-Bold.ttf">@RES_SRC@/fonts/SourceSansPro-Bold.ttf</file>
  </qresource>
</RCC>
]=])
string(REPLACE "@ATLAS_PNG@" "${_atlas_png}" _qrc_text "${_qrc_text}")
string(REPLACE "@ATLAS_XML@" "${_atlas_xml}" _qrc_text "${_qrc_text}")
string(REPLACE "@RES_SRC@" "${_res_src}" _qrc_text "${_qrc_text}")
file(CONFIGURE OUTPUT "${_qrc}" CONTENT "${_qrc_text}" @ONLY)

qt_add_resources(BOOTHWISE_RESOURCE_SOURCES "${_qrc}")
set(BOOTHWISE_RESOURCE_DEPENDS boothwise_atlas)

unset(_qrc_text)
