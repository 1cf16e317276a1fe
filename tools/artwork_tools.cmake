# The tools that draw the program's artwork, one folder each. Built by tools/CMakeLists.txt and,
# in the Windows lane, by the host build in tools/host.
set(VELNOR_ARTWORK_TOOLS velnor_icon lettering velnor_film ico_pack)
