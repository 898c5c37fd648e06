# Installs the build into a scratch prefix and checks that the help landed in the data folder
# the installed program looks in: <prefix>/share/velloquin/help; the language files beside it.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(page index.htm help.css appendix_a.htm project_settings.htm preject_settings.htm)
  if(NOT EXISTS ${PREFIX}/share/velloquin/help/html/${page})
    message(FATAL_ERROR "the installed help lacks html/${page}")
  endif()
endforeach()
if(NOT EXISTS ${PREFIX}/share/velloquin/german.wlg)
  message(FATAL_ERROR "the installed data folder lacks german.wlg")
endif()
file(REMOVE_RECURSE ${PREFIX})
