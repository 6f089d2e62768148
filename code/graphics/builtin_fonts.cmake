# The built-in font slots. The fonts the table names are not free to ship,
# so each slot gets a free font from a Debian package (installed by
# scripts/setup) of the same kind, copied at build time under the table's
# file name into data/fonts beside the built programs, where "$FONTDATA"
# finds it (the resource search walks up from the program's folder).
#
# Columns: the table's file name | the Debian font file | why this one.
set(VEXO_BUILTIN_FONTS
  "Achafexp.ttf|truetype/dejavu/DejaVuSerif.ttf|expanded decorative serif: DejaVu Serif is the widest regular serif here"
  "Achafita.ttf|truetype/dejavu/DejaVuSerif-Italic.ttf|italic of the same decorative serif: DejaVu Serif Italic (fonts-dejavu-extra)"
  "Achaflft.ttf|truetype/freefont/FreeSerifItalic.ttf|a slanted serif (no free back-slanted face exists, FreeSerif Italic keeps it apart from slot 1)"
  "Achafont.ttf|truetype/freefont/FreeSerif.ttf|regular decorative serif: FreeSerif"
  "Achafout.ttf|truetype/dejavu/DejaVuSerif-Bold.ttf|outline display serif: a heavy serif, DejaVu Serif Bold, reads closest at small sizes"
  "Achafsex.ttf|truetype/dejavu/DejaVuSerifCondensed-Bold.ttf|super-extended bold serif: DejaVu Serif Condensed Bold differs from slot 4 while staying bold serif"
  "AdineKirnberg-Script.ttf|opentype/dancingscript/DancingScript-Regular.otf|script: Dancing Script, a free connected script"
  "BabelSans-BoldOblique.ttf|truetype/dejavu/DejaVuSans-BoldOblique.ttf|the Babel Sans family is a Vera-style sans: DejaVu Sans is its free counterpart"
  "BabelSans-Bold.ttf|truetype/dejavu/DejaVuSans-Bold.ttf|Babel Sans Bold: DejaVu Sans Bold"
  "BabelSans-Oblique.ttf|truetype/dejavu/DejaVuSans-Oblique.ttf|Babel Sans Italic: DejaVu Sans Oblique"
  "BabelSans.ttf|truetype/dejavu/DejaVuSans.ttf|Babel Sans, every image's default font: DejaVu Sans"
  "Impressed Metal.ttf|truetype/liberation/LiberationSans-Bold.ttf|embossed display capitals: a bold sans, Liberation Sans Bold"
  "WeekdaysRomanSlant.ttf|truetype/liberation/LiberationSerif-Italic.ttf|slanted roman: Liberation Serif Italic"
  "whipsnap.ttf|truetype/liberation/LiberationSansNarrow-Bold.ttf|narrow bold display sans: Liberation Sans Narrow Bold"
  "ZendaEmbossed.ttf|truetype/freefont/FreeSerifBold.ttf|embossed decorative serif: FreeSerif Bold"
  "zenda.ttf|truetype/liberation/LiberationSerif-Regular.ttf|decorative serif: Liberation Serif, apart from the FreeSerif of slot 3"
  "ZenFraxFreestyleCondensed.ttf|truetype/liberation/LiberationSansNarrow-Regular.ttf|condensed freestyle sans: Liberation Sans Narrow"
  "ZenFrax.ttf|truetype/freefont/FreeSans.ttf|freestyle sans: FreeSans"
  "zxspectr.ttf|truetype/dejavu/DejaVuSansMono-Bold.ttf|blocky monospace of a home computer: DejaVu Sans Mono Bold"
  "LinLibertine_Bd-4.1.0.ttf|opentype/linux-libertine/LinLibertine_RB.otf|Libertine Bold: Linux Libertine Bold (fonts-linuxlibertine)"
  "LinLibertine_BI-4.0.5.ttf|opentype/linux-libertine/LinLibertine_RBI.otf|Libertine Bold Italic: Linux Libertine Bold Italic"
  "LinLibertine_It-4.0.6.ttf|opentype/linux-libertine/LinLibertine_RI.otf|Libertine Italic: Linux Libertine Italic"
  "LinLibertine_Re-4.4.1.ttf|opentype/linux-libertine/LinLibertine_R.otf|Libertine Regular: Linux Libertine Regular"
)

set(VEXO_SYSTEM_FONT_DIR /usr/share/fonts CACHE PATH "Where the Debian font packages put their files")
set(VEXO_FONT_DATA_DIR ${CMAKE_BINARY_DIR}/data/fonts)

set(builtin_font_outputs)
foreach(row ${VEXO_BUILTIN_FONTS})
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 table_name)
  list(GET fields 1 source)
  set(source_path ${VEXO_SYSTEM_FONT_DIR}/${source})
  if(NOT EXISTS ${source_path})
    message(FATAL_ERROR "Font ${source_path} for \"${table_name}\" is missing; run scripts/setup")
  endif()
  set(output ${VEXO_FONT_DATA_DIR}/${table_name})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VEXO_FONT_DATA_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${source_path} ${output}
    DEPENDS ${source_path}
    COMMENT "Font slot ${table_name}"
    VERBATIM)
  list(APPEND builtin_font_outputs ${output})
endforeach()
add_custom_target(vexo_builtin_fonts ALL DEPENDS ${builtin_font_outputs})
