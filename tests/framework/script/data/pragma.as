int beforePragma() { return 1; }
#pragma once
