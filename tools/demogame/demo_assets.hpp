#pragma once
// Internal pieces of the demo builder.
class QD_PROJECT;

namespace demogame {

// The eleven task scripts, cell by cell.
void BuildDemoScripts(QD_PROJECT& project);

} // namespace demogame
