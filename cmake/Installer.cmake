# The Windows packages: the zip (CPack) and the installer (NSIS) both hold
# what the install rules put in place; here come the licences they carry, and
# the installer.
#
# Licences: Tessaly's own (LICENSE, installed beside tessaly-cli.exe), and in
# licenses\ the texts of the LGPL-3.0 and GPL-3.0 for Qt, with the note of the
# exact Qt source and its Debian copyright file that scripts/mingw-qt.sh
# leaves in its installation, and those of the MinGW-w64 runtime that every
# program carries (GPL-3.0 with the GCC Runtime Library Exception;
# winpthreads' and the runtime's own, from Debian's copyright file of
# mingw-w64).

set(TESSALY_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(licences ${TESSALY_PACKAGING_DIR}/licenses)

# Which Debian packages the compiler and the runtime come from, for the note:
# <out> names the binary package and its version, <out>_SOURCE the source
# package and its version (empty off Debian).
function(tessaly_debian_package file out)
  set(found "the MinGW-w64 toolchain")
  set(source "")
  find_program(dpkg_query dpkg-query)
  if(dpkg_query AND file)
    file(REAL_PATH ${file} real)
    execute_process(COMMAND ${dpkg_query} -S ${real} OUTPUT_VARIABLE owner
      RESULT_VARIABLE failed ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT failed AND owner MATCHES "^([^:, ]+)")
      execute_process(COMMAND ${dpkg_query} -W "-f=\${Package} \${Version};\${source:Package} \${source:Version}"
        ${CMAKE_MATCH_1} OUTPUT_VARIABLE fields OUTPUT_STRIP_TRAILING_WHITESPACE)
      list(GET fields 0 package)
      list(GET fields 1 source)
      set(found "Debian's ${package}")
    endif()
  endif()
  set(${out} "${found}" PARENT_SCOPE)
  set(${out}_SOURCE "${source}" PARENT_SCOPE)
endfunction()
find_program(compiler_path ${CMAKE_CXX_COMPILER})
tessaly_debian_package("${compiler_path}" TESSALY_MINGW_COMPILER)
foreach(dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}")
    set(path "")
  endif()
  string(REGEX REPLACE "[^a-z]" "" name ${dll})
  tessaly_debian_package("${path}" TESSALY_MINGW_${name})
endforeach()
# Debian's gcc-mingw-w64 builds GCC from the gcc-N-source package whose
# version leads its own: 12.2.0-14+deb12u1 in 12.2.0-14+deb12u1+25.2+b1.
set(TESSALY_MINGW_GCC_SOURCE "package gcc-N-source whose version leads the one above")
set(TESSALY_MINGW_GCC_URL "https://snapshot.debian.org/")
if(TESSALY_MINGW_libstdcdll MATCHES " ([0-9]+)(\\.[^ +]*[^ ]*)\\+[0-9.]+(\\+b[0-9]+)?$")
  set(TESSALY_MINGW_GCC_SOURCE "gcc-${CMAKE_MATCH_1}-source ${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
  set(TESSALY_MINGW_GCC_URL
    "https://snapshot.debian.org/package/gcc-${CMAKE_MATCH_1}/${CMAKE_MATCH_1}${CMAKE_MATCH_2}/")
endif()
foreach(name libstdcdll libwinpthreaddll)
  string(REPLACE " " "/" path "${TESSALY_MINGW_${name}_SOURCE}")
  set(TESSALY_MINGW_${name}_URL "https://snapshot.debian.org/package/${path}/")
endforeach()
configure_file(${licences}/MinGW-w64-runtime.txt.in
  ${PROJECT_BINARY_DIR}/licenses/MinGW-w64-runtime.txt @ONLY)

install(FILES ${licences}/GPL-3.0.txt ${licences}/GCC-runtime-exception-3.1.txt
  ${PROJECT_BINARY_DIR}/licenses/MinGW-w64-runtime.txt DESTINATION licenses)
if(EXISTS /usr/share/doc/mingw-w64-common/copyright)
  install(FILES /usr/share/doc/mingw-w64-common/copyright
    DESTINATION licenses RENAME MinGW-w64-debian-copyright.txt)
endif()
if(TESSALY_BUILD_UI)
  install(FILES ${licences}/LGPL-3.0.txt DESTINATION licenses)
  foreach(note Qt-source.txt Qt-debian-copyright.txt)
    if(EXISTS ${QT6_INSTALL_PREFIX}/licenses/${note})
      install(FILES ${QT6_INSTALL_PREFIX}/licenses/${note} DESTINATION licenses)
    endif()
  endforeach()
endif()

# The installer: `cmake --build <build> --target installer` writes
# tessaly-<version>-win64-setup.exe into the build folder.
find_program(TESSALY_MAKENSIS makensis)
if(NOT TESSALY_BUILD_UI OR NOT TESSALY_MAKENSIS)
  return()
endif()
set(TESSALY_INSTALLER_DIR ${PROJECT_BINARY_DIR}/installer)
set(TESSALY_INSTALLER_STAGE ${TESSALY_INSTALLER_DIR}/stage)
set(TESSALY_INSTALLER_FILE ${PROJECT_BINARY_DIR}/tessaly-${PROJECT_VERSION}-win64-setup.exe)

# The licence page: Tessaly's licence, then where the others are. The page
# wants Windows line ends.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(APPEND license "
Tessaly uses Qt under the GNU Lesser General Public License version 3 and
carries the MinGW-w64 runtime under the GPL-3.0 with the GCC Runtime Library
Exception and under its own licences. Their texts, and where the exact source
of Qt and of the runtime is, are in the folder \"licenses\" of the
installation.
")
string(REPLACE "\n" "\r\n" license "${license}")
file(WRITE ${TESSALY_INSTALLER_DIR}/license.txt "${license}")
configure_file(${TESSALY_PACKAGING_DIR}/tessaly.nsi.in ${TESSALY_INSTALLER_DIR}/tessaly.nsi @ONLY)

add_custom_target(installer
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TESSALY_INSTALLER_STAGE}
  COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${TESSALY_INSTALLER_STAGE} --strip
  COMMAND ${CMAKE_COMMAND} -DSTAGE=${TESSALY_INSTALLER_STAGE} -DOUTPUT=${TESSALY_INSTALLER_DIR}/files.nsh
    -P ${PROJECT_SOURCE_DIR}/cmake/nsis-files.cmake
  COMMAND ${TESSALY_MAKENSIS} -V2 -WX -INPUTCHARSET UTF8 ${TESSALY_INSTALLER_DIR}/tessaly.nsi
  COMMENT "Building ${TESSALY_INSTALLER_FILE}"
  VERBATIM)
add_dependencies(installer tessaly tessaly-cli)
