// The tavaudioengine stand-in library. Its calls grow with the library's needs.
namespace tavaudioengine_standin {
int module_marker = 0;
}
