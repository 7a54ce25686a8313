# The kiosk skins' typefaces, all under the SIL Open Font License 1.1, come from Debian's font
# packages (scripts/deps installs them): the build copies the files and their licences into the
# assets beside the program, where the app loads them at start.
set(ORVELA_FONTS_DIR ${CMAKE_BINARY_DIR}/bin/assets/fonts)
set(orvela_kiosk_font_files)

# Copies `source` of the Debian package `package` to assets/fonts/`name`.
function(orvela_bundle_font package source name)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "${source} of the Debian package ${package} is missing: run scripts/deps")
  endif()
  add_custom_command(
    OUTPUT ${ORVELA_FONTS_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVELA_FONTS_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${ORVELA_FONTS_DIR}/${name}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND orvela_kiosk_font_files ${ORVELA_FONTS_DIR}/${name})
  set(orvela_kiosk_font_files ${orvela_kiosk_font_files} PARENT_SCOPE)
endfunction()

# Static faces from regular to black: Qt 6.4 cannot set a variable face's weight.
foreach(weight Regular Medium SemiBold Bold ExtraBold Black)
  orvela_bundle_font(fonts-vollkorn /usr/share/fonts/truetype/vollkorn/Vollkorn-${weight}.ttf Vollkorn-${weight}.ttf)
  orvela_bundle_font(fonts-inter /usr/share/fonts/opentype/inter/Inter-${weight}.otf Inter-${weight}.otf)
endforeach()
orvela_bundle_font(fonts-dancingscript /usr/share/fonts/opentype/dancingscript/DancingScript-Regular.otf
  DancingScript-Regular.otf)
# Debian's copyright file of each package holds the licence's full text.
orvela_bundle_font(fonts-vollkorn /usr/share/doc/fonts-vollkorn/copyright LICENSE-vollkorn.txt)
orvela_bundle_font(fonts-inter /usr/share/doc/fonts-inter/copyright LICENSE-inter.txt)
orvela_bundle_font(fonts-dancingscript /usr/share/doc/fonts-dancingscript/copyright LICENSE-dancing-script.txt)

add_custom_target(orvela_kiosk_fonts DEPENDS ${orvela_kiosk_font_files})
add_dependencies(orvela_assets orvela_kiosk_fonts)
