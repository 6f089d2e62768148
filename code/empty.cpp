// Placeholder so that a subsystem library with no sources yet still links.
namespace vexo_empty { int placeholder = 0; }
