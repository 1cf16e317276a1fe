// Anchors the library so it links before any network code lands in it.
namespace brindlepot::net {
int net_library_anchor = 0;
}  // namespace brindlepot::net
