# The Windows zip (cmake --build build-win --target package): veltrona.exe
# with the README and, where the project has one, the licence.
install(TARGETS veltrona RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
foreach(licence LICENSE LICENSE.txt LICENSE.md COPYING)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${licence})
    install(FILES ${PROJECT_SOURCE_DIR}/${licence} DESTINATION .)
  endif()
endforeach()
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES TRUE)  # debug information stays in the build
set(CPACK_PACKAGE_NAME veltrona)
set(CPACK_PACKAGE_FILE_NAME veltrona-${PROJECT_VERSION}-win64)
include(CPack)
