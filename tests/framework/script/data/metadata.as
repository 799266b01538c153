[entity] class Ship { [editable] int speed = 3; }
[tag, "two words"] int tagged() { return 3; }
[setting] int level = 2;
namespace ns { [inner] int nested() { return 4; } }
