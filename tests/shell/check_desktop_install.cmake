# Installs the build into a scratch prefix and checks what a desktop needs of the desktop program:
# the program beside the terminal front end, its desktop entry, its icon, and the MIME type of
# ".vqp" that the entry claims.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/velloquin bin/velloquin-cli share/applications/velloquin.desktop
        share/mime/packages/velloquin.xml share/icons/hicolor/scalable/apps/velloquin.svg)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "the installation lacks ${file}")
  endif()
endforeach()
file(STRINGS ${PREFIX}/share/applications/velloquin.desktop entry REGEX "^MimeType=")
string(REGEX REPLACE "^MimeType=([^;]*);.*" "\\1" type "${entry}")
file(READ ${PREFIX}/share/mime/packages/velloquin.xml mime)
if(type STREQUAL "" OR NOT mime MATCHES "type=\"${type}\"" OR NOT mime MATCHES "\\*\\.vqp")
  message(FATAL_ERROR "the desktop entry's MIME type '${type}' is not the one of .vqp files")
endif()
file(REMOVE_RECURSE ${PREFIX})
