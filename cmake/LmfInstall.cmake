# The installed tree, laid out as the programs expect it:
#   lib/lmf/            the program folder: the programs, the utilities library,
#                       images, default project, button libraries, help pages
#   bin/                links to the programs in lib/lmf (the programs find
#                       their folder from their real path, so links work)
#   share/              desktop entry, MIME type, icons, AppStream data, manual pages
# Included once every subsystem folder has made its targets.
include(GNUInstallDirs)

set(LMF_INSTALL_PROGRAM_DIR lib/lmf)
set(LMF_SCREENSHOT_BASE_URL "https://example.org/lmf/screenshots/" CACHE STRING
    "Where the published screenshots of the editor live (docs/screenshots holds them)")

set(lmf_installed_programs lmf_template_editor corvalin_host corvalin_pack corvalin_script corvalin_regsvr)
foreach(program IN LISTS lmf_installed_programs)
    if(NOT TARGET ${program})
        continue()
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION ${LMF_INSTALL_PROGRAM_DIR})
    install(CODE "
        set(link_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        file(MAKE_DIRECTORY \"\${link_dir}\")
        file(CREATE_LINK ../${LMF_INSTALL_PROGRAM_DIR}/${program} \"\${link_dir}/${program}\" SYMBOLIC)
    ")
endforeach()
if(TARGET lmfSystemUtilities)
    install(TARGETS lmfSystemUtilities LIBRARY DESTINATION ${LMF_INSTALL_PROGRAM_DIR})
endif()

# Desktop integration.
set(lmf_desktop_dir ${CMAKE_SOURCE_DIR}/resources/desktop)
set(lmf_app_id org.lmf.TemplateEditor)
install(FILES ${lmf_desktop_dir}/${lmf_app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${lmf_desktop_dir}/lmf-template-project.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
configure_file(${lmf_desktop_dir}/${lmf_app_id}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/desktop/${lmf_app_id}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${lmf_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons: the SVG drawings, and PNG renderings of them for the fixed sizes.
find_program(LMF_RSVG_CONVERT rsvg-convert)
set(lmf_icon_outputs)
foreach(icon IN ITEMS "apps/${lmf_app_id}" "mimetypes/application-x-lmf-template-project")
    get_filename_component(icon_name ${icon} NAME)
    get_filename_component(icon_context ${icon} DIRECTORY)
    install(FILES ${lmf_desktop_dir}/${icon_name}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/${icon_context})
    if(NOT LMF_RSVG_CONVERT)
        continue()
    endif()
    foreach(size IN ITEMS 16 24 32 48 64 128 256)
        set(png ${CMAKE_BINARY_DIR}/desktop/icons/${size}x${size}/${icon_context}/${icon_name}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/desktop/icons/${size}x${size}/${icon_context}
            COMMAND ${LMF_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${lmf_desktop_dir}/${icon_name}.svg
            DEPENDS ${lmf_desktop_dir}/${icon_name}.svg
            VERBATIM)
        list(APPEND lmf_icon_outputs ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/${icon_context})
    endforeach()
endforeach()

# Manual pages, written in man's own format and compressed as Debian ships them.
file(GLOB lmf_man_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.1)
set(lmf_man_outputs)
foreach(page IN LISTS lmf_man_pages)
    get_filename_component(page_name ${page} NAME)
    set(gz ${CMAKE_BINARY_DIR}/man/${page_name}.gz)
    add_custom_command(OUTPUT ${gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${page} ${gz}
        DEPENDS ${page}
        VERBATIM)
    list(APPEND lmf_man_outputs ${gz})
    install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

add_custom_target(lmf_desktop_data ALL DEPENDS ${lmf_icon_outputs} ${lmf_man_outputs})

# `cpack -G DEB` in the build folder (or scripts/package.sh) makes the Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lmf-toolset)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "LMF tool set developers")
set(CPACK_PACKAGE_CONTACT "LMF tool set developers <lmf-toolset@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "template editor and HTML application host of the tour viewer")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "template editor and HTML application host of the tour viewer
 lmf_template_editor lays out the page templates of the interactive tour
 viewer on a live page, and exports them as template packages.
 corvalin_host runs packaged HTML applications as desktop programs;
 corvalin_pack builds them, corvalin_script tries their scripts, and the
 lmfSystemUtilities library gives their scripts file and dialog functions.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build/;/build-.*/;/\\\\.git/")
include(CPack)

# The package as a user meets it; not in the sanitizer build.
if(LMF_BUILD_TESTS AND NOT LMF_SANITIZE)
    set(lmf_packaged_programs)
    foreach(program IN LISTS lmf_installed_programs)
        if(TARGET ${program})
            list(APPEND lmf_packaged_programs ${program})
        endif()
    endforeach()
    if(TARGET lmfSystemUtilities)
        list(APPEND lmf_packaged_programs liblmfSystemUtilities.so)
    endif()
    add_test(NAME package_deb
        COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-package.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
                ${lmf_packaged_programs})
    set_tests_properties(package_deb PROPERTIES LABELS package TIMEOUT 900)
endif()
