# cpack -G DEB: a Debian package of the installed tree. Its dependencies are
# read off the binaries by dpkg-shlibdeps, never listed by hand.
set(CPACK_PACKAGE_NAME "vellumine")
set(CPACK_PACKAGE_VENDOR "Vellumine Project")
set(CPACK_PACKAGE_CONTACT "Vellumine Project <vellumine@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "choose JPEG compression settings by eye")
set(CPACK_PACKAGE_DESCRIPTION
    "Vellumine compresses the shown picture in the background with the current quality, chroma down-sampling, progressive and grayscale settings, decodes the result and shows it beside the source with magnified views and the sizes of both, then saves the JPEG chosen. It opens JPEG and BMP, and PNG, TIFF, GIF and WebP through its bundled plug-ins, and scans through SANE.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VELLMN_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its windowing plug-ins at run time, out of the linker's sight.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Japanese texts need a Japanese font; Qt's own dialogs in Japanese need its translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
