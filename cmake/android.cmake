# The phone build, configured by the Android plugin with the NDK's toolchain file (which sets
# ANDROID). The libraries come from BOAT_ANDROID_DEPS, a prefix they were built into for the
# same ABI (docs/android.md); OpenGL ES 3 is the NDK's own and replaces libepoxy.
set(BOAT_ANDROID_DEPS "" CACHE PATH "Prefix holding SDL2, Bullet, OpenAL Soft, glm, nlohmann-json, CLI11 and stb for this ABI")
if(BOAT_ANDROID_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${BOAT_ANDROID_DEPS})
  list(PREPEND CMAKE_PREFIX_PATH ${BOAT_ANDROID_DEPS})
  set(ENV{PKG_CONFIG_LIBDIR} ${BOAT_ANDROID_DEPS}/lib/pkgconfig:${BOAT_ANDROID_DEPS}/share/pkgconfig)
endif()
set(BOAT_GLES_ONLY ON CACHE BOOL "Renderer on its OpenGL ES 3 path only" FORCE)

find_library(BOAT_GLES3_LIBRARY GLESv3 REQUIRED)
find_library(BOAT_EGL_LIBRARY EGL REQUIRED)
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
set_target_properties(PkgConfig::EPOXY PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_CURRENT_LIST_DIR}/android
  INTERFACE_LINK_LIBRARIES "${BOAT_GLES3_LIBRARY};${BOAT_EGL_LIBRARY}")
