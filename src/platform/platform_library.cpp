// Anchors the library so it links before any platform code lands in it.
namespace brindlepot::platform {
int platform_library_anchor = 0;
}  // namespace brindlepot::platform
