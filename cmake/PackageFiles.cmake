# What the Debian package carries besides the programs, the menu entry and the
# icons: the manual pages tessaly(1) and tessaly-cli(1) in English and
# Simplified Chinese, the AppStream metadata for software centres, and in
# /usr/share/doc/tessaly the copyright file and the changelog.
#
# packaging/changelog (Debian's format) is the project's history: its newest
# entry must be for the project version, and its entries become the releases
# of the AppStream metadata.

set(TESSALY_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${generated}/man/man1 ${generated}/man/zh_CN/man1)

# --- the changelog --------------------------------------------------------
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TESSALY_PACKAGING_DIR}/changelog)
file(STRINGS ${TESSALY_PACKAGING_DIR}/changelog changelog_lines ENCODING UTF-8)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(releases "")
set(entry_version "")
set(TESSALY_RELEASE_DATE "")
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^tessaly \\(([^)]+)\\) ")
    set(entry_version ${CMAKE_MATCH_1})
  elseif(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(day ${CMAKE_MATCH_1})
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    if(month LESS 10)
      set(month 0${month})
    endif()
    if(day LESS 10)
      set(day 0${day})
    endif()
    set(date ${CMAKE_MATCH_3}-${month}-${day})
    if(NOT TESSALY_RELEASE_DATE)
      set(TESSALY_RELEASE_DATE ${date})
      set(newest_version ${entry_version})
    endif()
    string(APPEND releases "    <release version=\"${entry_version}\" date=\"${date}\"/>\n")
  endif()
endforeach()
if(NOT newest_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog: the newest entry is for version \"${newest_version}\", "
    "the project's is ${PROJECT_VERSION}: add an entry for it (dch -v ${PROJECT_VERSION} -c packaging/changelog)")
endif()
string(REGEX REPLACE "\n$" "" TESSALY_APPSTREAM_RELEASES "${releases}")

# --- AppStream --------------------------------------------------------------
configure_file(${TESSALY_PACKAGING_DIR}/org.example.tessaly.metainfo.xml.in
  ${generated}/org.example.tessaly.metainfo.xml @ONLY)

# --- compressed documents ---------------------------------------------------
# gzip -9n: the strongest compression and no time stamp in the header, as
# Debian asks of manual pages and changelogs.
find_program(TESSALY_GZIP gzip REQUIRED)
set(compressed)
function(tessaly_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}.tmp
    COMMAND ${TESSALY_GZIP} -9nf ${output}.tmp
    COMMAND ${CMAKE_COMMAND} -E rename ${output}.tmp.gz ${output}
    DEPENDS ${source} VERBATIM)
  set(compressed ${compressed} ${output} PARENT_SCOPE)
endfunction()
tessaly_gzip(${TESSALY_PACKAGING_DIR}/changelog ${generated}/changelog.gz)

# --- manual pages -----------------------------------------------------------
# The English pages are made by help2man from the programs' own --help and
# --version, with the sections their help lacks from packaging/man/*.h2m, and
# tessaly-cli's with the help of each of its commands. The Chinese pages are
# kept by hand in packaging/man/zh_CN. groff (before 1.23) breaks lines only
# at spaces, so the Chinese text gets a break point (\:) after each mark that
# ends a clause and before each that opens one.
if(TESSALY_BUILD_MANPAGES)
  find_program(TESSALY_HELP2MAN help2man REQUIRED)
  set(man_path "$<TARGET_FILE_DIR:tessaly-cli>:$ENV{PATH}")

  add_custom_command(OUTPUT ${generated}/tessaly-cli-commands.h2m
    COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:tessaly-cli>
      -DOUTPUT=${generated}/tessaly-cli-commands.h2m -P ${PROJECT_SOURCE_DIR}/cmake/h2m-commands.cmake
    DEPENDS tessaly-cli ${PROJECT_SOURCE_DIR}/cmake/h2m-commands.cmake VERBATIM)
  add_custom_command(OUTPUT ${generated}/man/man1/tessaly-cli.1
    COMMAND ${CMAKE_COMMAND} -E env PATH=${man_path}
      ${TESSALY_HELP2MAN} --locale=C.UTF-8 --no-info
      --name "read and edit the table of maps in Meteor.res from the shell"
      --include ${TESSALY_PACKAGING_DIR}/man/tessaly-cli.h2m
      --include ${generated}/tessaly-cli-commands.h2m
      --output ${generated}/man/man1/tessaly-cli.1 tessaly-cli
    DEPENDS tessaly-cli ${TESSALY_PACKAGING_DIR}/man/tessaly-cli.h2m
      ${generated}/tessaly-cli-commands.h2m VERBATIM)
  tessaly_gzip(${generated}/man/man1/tessaly-cli.1 ${generated}/man/man1/tessaly-cli.1.gz)
  set(man_pages tessaly-cli)

  if(TESSALY_BUILD_UI)
    # tessaly answers --help and --version without a display, so this runs
    # on a build machine without one.
    add_custom_command(OUTPUT ${generated}/man/man1/tessaly.1
      COMMAND ${CMAKE_COMMAND} -E env PATH=${man_path}
        ${TESSALY_HELP2MAN} --locale=C.UTF-8 --no-info
        --include ${TESSALY_PACKAGING_DIR}/man/tessaly.h2m
        --output ${generated}/man/man1/tessaly.1 tessaly
      DEPENDS tessaly ${TESSALY_PACKAGING_DIR}/man/tessaly.h2m VERBATIM)
    tessaly_gzip(${generated}/man/man1/tessaly.1 ${generated}/man/man1/tessaly.1.gz)
    list(APPEND man_pages tessaly)
  endif()

  foreach(page IN LISTS man_pages)
    set(source ${TESSALY_PACKAGING_DIR}/man/zh_CN/${page}.1.in)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} text)
    string(CONFIGURE "${text}" text @ONLY)
    foreach(mark "，" "。" "；" "、" "：" "）" "》" "”")
      string(REPLACE "${mark}" "${mark}\\:" text "${text}")
    endforeach()
    foreach(mark "（" "《" "“")
      string(REPLACE "${mark}" "\\:${mark}" text "${text}")
    endforeach()
    # Left-aligned: justifying lines of Chinese would stretch the few spaces.
    string(REGEX REPLACE "(\n\\.TH [^\n]*\n)" "\\1.ad l\n" text "${text}")
    file(CONFIGURE OUTPUT ${generated}/man/zh_CN/man1/${page}.1 CONTENT "${text}")
    tessaly_gzip(${generated}/man/zh_CN/man1/${page}.1 ${generated}/man/zh_CN/man1/${page}.1.gz)

    install(FILES ${generated}/man/man1/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${generated}/man/zh_CN/man1/${page}.1.gz
      DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man1)
  endforeach()

  # The pages render without a warning from groff, and each names what its
  # program offers (tests/packaging/manpages.sh).
  if(TESSALY_BUILD_TESTS)
    set(programs $<TARGET_FILE:tessaly-cli>)
    if(TESSALY_BUILD_UI)
      list(APPEND programs $<TARGET_FILE:tessaly>)
    endif()
    add_test(NAME manual_pages
      COMMAND ${PROJECT_SOURCE_DIR}/tests/packaging/manpages.sh ${generated}/man ${programs})
  endif()
endif()

add_custom_target(package_files ALL DEPENDS ${compressed})

install(FILES ${TESSALY_PACKAGING_DIR}/copyright ${generated}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessaly)
if(TESSALY_BUILD_UI)
  install(FILES ${generated}/org.example.tessaly.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
