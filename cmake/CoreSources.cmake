# The emulator core's sources, for the native build and the web build
# (web/CMakeLists.txt): the machine (every unit folder) behind its face.
file(GLOB BRISCA_CORE_SOURCES CONFIGURE_DEPENDS
  ${BRISCA_ROOT}/console/*.cpp ${BRISCA_ROOT}/cpu/*.cpp ${BRISCA_ROOT}/cartridge/*.cpp
  ${BRISCA_ROOT}/mappers/*.cpp ${BRISCA_ROOT}/video/*.cpp ${BRISCA_ROOT}/sound/*.cpp
  ${BRISCA_ROOT}/disk/*.cpp ${BRISCA_ROOT}/save/*.cpp ${BRISCA_ROOT}/trace/*.cpp
  ${BRISCA_ROOT}/cheats/*.cpp)
