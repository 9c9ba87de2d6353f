# cpack -G DEB: two Debian packages of the installed tree, "vellumine" and the
# scanner manager's "vellumine-scanner", which only a scan needs and which
# pulls in SANE. Their library dependencies are read off the binaries by
# dpkg-shlibdeps; what the program loads or shows at run time, out of the
# linker's sight, is listed here.
set(CPACK_PACKAGE_NAME "vellumine")
set(CPACK_PACKAGE_VENDOR "Vellumine Project")
set(CPACK_PACKAGE_CONTACT "Vellumine Project <maintainers@vellumine.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VELLMN_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_GENERATOR "DEB")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME "vellumine")
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "choose JPEG compression settings by eye
Vellumine compresses the shown picture in the background with the current
quality, chroma down-sampling, progressive and grayscale settings, decodes
the result and shows it beside the source with magnified views and the sizes
of both, then saves the JPEG chosen.

It opens JPEG and BMP, and PNG, TIFF, GIF and WebP through its bundled
plug-ins. Its menus and dialogs are in Japanese.")
# Qt's windowing plug-ins; menus that are more than boxes; Qt's own buttons
# (はい, キャンセル) in Japanese.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS
    "qt6-qpa-plugins, fonts-ipafont-gothic | fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "vellumine-scanner, qt6-wayland")

set(CPACK_DEBIAN_SCANNER_PACKAGE_NAME "vellumine-scanner")
set(CPACK_DEBIAN_SCANNER_DESCRIPTION "scanner support for Vellumine
Vellumine's scanner manager, which lists the scanners SANE finds and scans
from them into the program. Without it the program's scanner commands yield
nothing.")
# Loaded into the program's process: only the same version fits.
set(CPACK_DEBIAN_SCANNER_PACKAGE_DEPENDS "vellumine (= ${PROJECT_VERSION})")

# Each package's own copyright and changelog, compressed as Debian wants.
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
    OUTPUT ${changelog_gz}
    COMMAND sh -c "gzip -9n < '${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/changelog' > '${changelog_gz}'"
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)
add_custom_target(vlm_changelog ALL DEPENDS ${changelog_gz})
foreach(component_package IN ITEMS "program;vellumine" "scanner;vellumine-scanner")
    list(GET component_package 0 component)
    list(GET component_package 1 package)
    install(FILES packaging/debian/copyright ${changelog_gz}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

include(CPack)
