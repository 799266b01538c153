#pragma once
// Sheets a script leaves without a gate are taken from the scripts it inherits from.

class QD_PROJECT;

// The inheritance pass of the game start, after every link: when the project holds the base
// script (GUID -1), every other script except the project's DEFSCRIPT fills each sheet without a
// gate from the nearest script up its inheritance chain that has one (at most 8 tried).
void QD_ApplyScriptInheritance(QD_PROJECT& project);
