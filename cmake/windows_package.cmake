# The Windows zip (cmake --build build-win --target package): veltrona.exe
# with the README and, where the project has one, the licence.
install(TARGETS veltrona RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
# The first licence found is also the one the installer carries.
set(licence_file "")
foreach(licence LICENSE LICENSE.txt LICENSE.md COPYING)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${licence})
    install(FILES ${PROJECT_SOURCE_DIR}/${licence} DESTINATION .)
    if(NOT licence_file)
      set(licence_file ${PROJECT_SOURCE_DIR}/${licence})
    endif()
  endif()
endforeach()
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES TRUE)  # debug information stays in the build
set(CPACK_PACKAGE_NAME veltrona)
set(CPACK_PACKAGE_FILE_NAME veltrona-${PROJECT_VERSION}-win64)
include(CPack)

# The installer (cmake --build build-win --target msi):
# veltrona-<version>-win64.msi, built with wixl from packaging/windows/
# veltrona.wxs. wixl takes its files by paths relative to the folder it runs
# in: they are gathered in msi/, the program stripped as in the zip. The
# installer shows a licence: without one there is no installer target.
find_program(VELTRONA_WIXL wixl)
if(VELTRONA_WIXL AND NOT licence_file)
  message(WARNING "No licence file (LICENSE, LICENSE.txt, LICENSE.md, COPYING): no installer target")
endif()
if(VELTRONA_WIXL AND licence_file)
  set(msi_stage ${CMAKE_BINARY_DIR}/msi)
  set(msi_source ${PROJECT_SOURCE_DIR}/packaging/windows/veltrona.wxs)
  set(msi_file ${CMAKE_BINARY_DIR}/veltrona-${PROJECT_VERSION}-win64.msi)
  get_filename_component(licence_name ${licence_file} NAME)
  file(MAKE_DIRECTORY ${msi_stage})
  add_custom_command(
    OUTPUT ${msi_file}
    COMMAND ${CMAKE_STRIP} -o ${msi_stage}/veltrona.exe $<TARGET_FILE:veltrona>
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${licence_file}
            ${PROJECT_SOURCE_DIR}/res/icons/142.ico ${msi_stage}
    COMMAND ${CMAKE_COMMAND} -E copy ${msi_source} ${msi_stage}
    COMMAND ${VELTRONA_WIXL} -a x64 -D Version=${PROJECT_VERSION} -D ProgramFile=veltrona.exe -D IconFile=142.ico
            -D ReadmeFile=README.md -D LicenceFile=${licence_name} -o ${msi_file} veltrona.wxs
    WORKING_DIRECTORY ${msi_stage}
    DEPENDS veltrona ${msi_source} ${PROJECT_SOURCE_DIR}/README.md ${licence_file}
            ${PROJECT_SOURCE_DIR}/res/icons/142.ico
    COMMENT "Building the installer veltrona-${PROJECT_VERSION}-win64.msi"
    VERBATIM)
  add_custom_target(msi DEPENDS ${msi_file})
endif()
