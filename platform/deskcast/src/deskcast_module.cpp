// The screen-capture framework stand-in. Its entry points grow with the
// library's needs.
namespace deskcast_standin {
int module_marker = 0;
}
