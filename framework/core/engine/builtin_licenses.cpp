#include "framework/core/engine/builtin_licenses.hpp"

#include <iterator>

namespace hvn::detail {

namespace {

// Licence texts shared by several entries, as their components publish them.
constexpr const char32_t* MIT = UR"(Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the "Software"), to deal
in the Software without restriction, including without limitation the rights
to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in
all copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN
THE SOFTWARE.)";

constexpr const char32_t* BSD2 = UR"(Redistribution and use in source and binary forms, with or without
modification, are permitted provided that the following conditions are met:

1. Redistributions of source code must retain the above copyright notice, this
   list of conditions and the following disclaimer.

2. Redistributions in binary form must reproduce the above copyright notice,
   this list of conditions and the following disclaimer in the documentation
   and/or other materials provided with the distribution.

THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "AS IS"
AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE
IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE ARE
DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT HOLDER OR CONTRIBUTORS BE LIABLE
FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL
DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS OR
SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER
CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY,
OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE
OF THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.)";

constexpr const char32_t* BSD3 = UR"(Redistribution and use in source and binary forms, with or without
modification, are permitted provided that the following conditions are met:

1. Redistributions of source code must retain the above copyright notice, this
   list of conditions and the following disclaimer.

2. Redistributions in binary form must reproduce the above copyright notice,
   this list of conditions and the following disclaimer in the documentation
   and/or other materials provided with the distribution.

3. Neither the name of the copyright holder nor the names of its
   contributors may be used to endorse or promote products derived from
   this software without specific prior written permission.

THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "AS IS"
AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE
IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE ARE
DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT HOLDER OR CONTRIBUTORS BE LIABLE
FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL
DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS OR
SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER
CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY,
OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE
OF THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.)";

constexpr const char32_t* Zlib = UR"(This software is provided 'as-is', without any express or implied
warranty. In no event will the authors be held liable for any damages
arising from the use of this software.

Permission is granted to anyone to use this software for any purpose,
including commercial applications, and to alter it and redistribute it
freely, subject to the following restrictions:

1. The origin of this software must not be misrepresented; you must not
   claim that you wrote the original software. If you use this software
   in a product, an acknowledgment in the product documentation would be
   appreciated but is not required.
2. Altered source versions must be plainly marked as such, and must not be
   misrepresented as being the original software.
3. This notice may not be removed or altered from any source distribution.)";

constexpr const char32_t* Apache2 = UR"(Licensed under the Apache License, Version 2.0 (the "License");
you may not use this file except in compliance with the License.
You may obtain a copy of the License at

    http://www.apache.org/licenses/LICENSE-2.0

Unless required by applicable law or agreed to in writing, software
distributed under the License is distributed on an "AS IS" BASIS,
WITHOUT WARRANTIES OR CONDITIONS OF ANY KIND, either express or implied.
See the License for the specific language governing permissions and
limitations under the License.)";

constexpr const char32_t* ISC = UR"(Permission to use, copy, modify, and/or distribute this software for any
purpose with or without fee is hereby granted, provided that the above
copyright notice and this permission notice appear in all copies.

THE SOFTWARE IS PROVIDED "AS IS" AND THE AUTHOR DISCLAIMS ALL WARRANTIES
WITH REGARD TO THIS SOFTWARE INCLUDING ALL IMPLIED WARRANTIES OF
MERCHANTABILITY AND FITNESS. IN NO EVENT SHALL THE AUTHOR BE LIABLE FOR
ANY SPECIAL, DIRECT, INDIRECT, OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES
WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER IN AN
ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION, ARISING OUT OF
OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS SOFTWARE.)";

constexpr const char32_t* OldMIT = UR"(Permission is hereby granted, without written agreement and without
license or royalty fees, to use, copy, modify, and distribute this
software and its documentation for any purpose, provided that the
above copyright notice and the following two paragraphs appear in
all copies of this software.

IN NO EVENT SHALL THE COPYRIGHT HOLDER BE LIABLE TO ANY PARTY FOR
DIRECT, INDIRECT, SPECIAL, INCIDENTAL, OR CONSEQUENTIAL DAMAGES
ARISING OUT OF THE USE OF THIS SOFTWARE AND ITS DOCUMENTATION, EVEN
IF THE COPYRIGHT HOLDER HAS BEEN ADVISED OF THE POSSIBILITY OF SUCH
DAMAGE.

THE COPYRIGHT HOLDER SPECIFICALLY DISCLAIMS ANY WARRANTIES, INCLUDING,
BUT NOT LIMITED TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND
FITNESS FOR A PARTICULAR PURPOSE. THE SOFTWARE PROVIDED HEREUNDER IS
ON AN "AS IS" BASIS, AND THE COPYRIGHT HOLDER HAS NO OBLIGATION TO
PROVIDE MAINTENANCE, SUPPORT, UPDATES, ENHANCEMENTS, OR MODIFICATIONS.)";

constexpr const char32_t* Libpng = UR"(PNG Reference Library License version 2

The software is supplied "as is", without warranty of any kind,
express or implied, including, without limitation, the warranties
of merchantability, fitness for a particular purpose, title, and
non-infringement. In no event shall the Copyright owners, or
anyone distributing the software, be liable for any damages or
other liability, whether in contract, tort or otherwise, arising
from, out of, or in connection with the software, or the use or
other dealings in the software, even if advised of the possibility
of such damage.

Permission is hereby granted to use, copy, modify, and distribute
this software, or portions hereof, for any purpose, without fee,
subject to the following restrictions:

1. The origin of this software must not be misrepresented; you
   must not claim that you wrote the original software. If you
   use this software in a product, an acknowledgment in the product
   documentation would be appreciated, but is not required.

2. Altered source versions must be plainly marked as such, and must
   not be misrepresented as being the original software.

3. This Copyright notice may not be removed or altered from any
   source or altered source distribution.)";

constexpr const char32_t* Boost = UR"(Boost Software License - Version 1.0 - August 17th, 2003

Permission is hereby granted, free of charge, to any person or organization
obtaining a copy of the software and accompanying documentation covered by
this license (the "Software") to use, reproduce, display, distribute,
execute, and transmit the Software, and to prepare derivative works of the
Software, and to permit third-parties to whom the Software is furnished to
do so, all subject to the following:

The copyright notices in the Software and this entire statement, including
the above license grant, this restriction and the following disclaimer,
must be included in all copies of the Software, in whole or in part, and
all derivative works of the Software, unless such copies or derivative
works are solely in the form of machine-executable object code generated by
a source language processor.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE, TITLE AND NON-INFRINGEMENT. IN NO EVENT
SHALL THE COPYRIGHT HOLDERS OR ANYONE DISTRIBUTING THE SOFTWARE BE LIABLE
FOR ANY DAMAGES OR OTHER LIABILITY, WHETHER IN CONTRACT, TORT OR OTHERWISE,
ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER
DEALINGS IN THE SOFTWARE.)";

constexpr const char32_t* Fftpack = UR"(Redistribution and use of the Software in source and binary forms,
with or without modification, is permitted provided that the
following conditions are met:

- Neither the names of NCAR's Computational and Information Systems
Laboratory, the University Corporation for Atmospheric Research,
nor the names of its sponsors or contributors may be used to
endorse or promote products derived from this Software without
specific prior written permission.

- Redistributions of source code must retain the above copyright
notices, this list of conditions, and the disclaimer below.

- Redistributions in binary form must reproduce the above copyright
notice, this list of conditions, and the disclaimer below in the
documentation and/or other materials provided with the
distribution.

THIS SOFTWARE IS PROVIDED BY THE CONTRIBUTORS AND COPYRIGHT HOLDERS "AS IS"
AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO THE
WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND
NONINFRINGEMENT. IN NO EVENT SHALL THE CONTRIBUTORS OR COPYRIGHT HOLDERS BE
LIABLE FOR ANY CLAIM, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR
CONSEQUENTIAL DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT,
TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE
OR THE USE OR OTHER DEALINGS WITH THE SOFTWARE.)";

// The GNU licences as their components state them in each source file; the full texts are at the
// addresses given (and in /usr/share/common-licenses on Debian).
constexpr const char32_t* GPL2Plus = UR"(This program is free software; you can redistribute it and/or modify
it under the terms of the GNU General Public License as published by
the Free Software Foundation; either version 2 of the License, or
(at your option) any later version.

This program is distributed in the hope that it will be useful,
but WITHOUT ANY WARRANTY; without even the implied warranty of
MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the
GNU General Public License for more details.

https://www.gnu.org/licenses/old-licenses/gpl-2.0.html)";

constexpr const char32_t* GPL3Plus = UR"(This program is free software: you can redistribute it and/or modify
it under the terms of the GNU General Public License as published by
the Free Software Foundation, either version 3 of the License, or
(at your option) any later version.

This program is distributed in the hope that it will be useful,
but WITHOUT ANY WARRANTY; without even the implied warranty of
MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the
GNU General Public License for more details.

https://www.gnu.org/licenses/gpl-3.0.html)";

constexpr const char32_t* LGPL2Plus = UR"(This library is free software; you can redistribute it and/or
modify it under the terms of the GNU Library General Public
License as published by the Free Software Foundation; either
version 2 of the License, or (at your option) any later version.

This library is distributed in the hope that it will be useful,
but WITHOUT ANY WARRANTY; without even the implied warranty of
MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the GNU
Library General Public License for more details.

https://www.gnu.org/licenses/old-licenses/lgpl-2.0.html)";

constexpr const char32_t* LGPL21Plus = UR"(This library is free software; you can redistribute it and/or
modify it under the terms of the GNU Lesser General Public
License as published by the Free Software Foundation; either
version 2.1 of the License, or (at your option) any later version.

This library is distributed in the hope that it will be useful,
but WITHOUT ANY WARRANTY; without even the implied warranty of
MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the GNU
Lesser General Public License for more details.

https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html)";

constexpr const char32_t* GCCRuntime = UR"(GCC is free software; you can redistribute it and/or modify it under
the terms of the GNU General Public License as published by the Free
Software Foundation; either version 3, or (at your option) any later
version.

Under Section 7 of GPL version 3, you are granted additional
permissions described in the GCC Runtime Library Exception, version
3.1, as published by the Free Software Foundation.

https://www.gnu.org/licenses/gcc-exception-3.1.html)";

constexpr const char32_t* OFL = UR"(This Font Software is licensed under the SIL Open Font License, Version 1.1.
This license is available with a FAQ at: https://openfontlicense.org)";

constexpr const char32_t* X11 = UR"(Permission is hereby granted, free of charge, to any person obtaining a
copy of this software and associated documentation files (the "Software"),
to deal in the Software without restriction, including without limitation
the rights to use, copy, modify, merge, publish, distribute, sublicense,
and/or sell copies of the Software, and to permit persons to whom the
Software is furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice (including the next
paragraph) shall be included in all copies or substantial portions of the
Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL
THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING
FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER
DEALINGS IN THE SOFTWARE.)";

struct Entry {
    const char32_t* title;
    const char32_t* copyright;
    const char32_t* text;
};

const Entry Entries[] = {
    {U"Halvern Engine", U"Copyright (c) 2008-2025 The Halvern Engine Project", MIT},
    {U"Quillmoor", U"Copyright (c) 2016-2025 The Halvern Engine Project", MIT},
    {U"Abseil", U"Copyright 2017 The Abseil Authors.", Apache2},
    {U"AngelCode Scripting Library", U"Copyright (c) 2003-2021 Andreas Jonsson", Zlib},
    {U"Box2D", U"Copyright (c) 2019 Erin Catto", MIT},
    {U"cereal", U"Copyright (c) 2013-2022, Randolph Voorhies, Shane Grant\nAll rights reserved.", BSD3},
    {U"Convenient Constructs For Stepping Through a Range of Values", U"Copyright (c) 2013 Konrad Rudolph",
     Apache2},
    {U"cpptoml", U"Copyright (c) 2014 Chase Geigle", MIT},
    {U"DirectXMath", U"Copyright (c) Microsoft Corporation.", MIT},
    {U"double-conversion", U"Copyright 2006-2011, the V8 project authors. All rights reserved.", BSD3},
    {U"DXUT", U"Copyright (c) Microsoft Corporation.", MIT},
    {U"Earcut", U"Copyright (c) 2015, Mapbox", ISC},
    {U"Easing Equations", U"Copyright (c) 2001 Robert Penner\nAll rights reserved.", BSD3},
    {U"easyexif", U"Copyright (c) 2010-2015 Mayank Lahiri\nAll rights reserved.", BSD2},
    {U"FID", U"Copyright (c) The FID Authors", MIT},
    {U"FastNoiseSIMD", U"Copyright (c) 2017 Jordan Peck", MIT},
    {U"fmt", U"Copyright (c) 2012 - present, Victor Zverovich", MIT},
    {U"Font Awesome", U"",
     U"Font Awesome Free is licensed under the SIL Open Font License 1.1 (fonts), CC BY 4.0 (icons) and the MIT "
     U"License (code)."},
    {U"FreeType", U"",
     U"Portions of this software are copyright (c) The FreeType Project (www.freetype.org). All rights reserved."},
    {U"frontal cat face detector",
     U"Copyright (c) 2014, Joseph Howse (Nummist Media Corporation Limited, Halifax, Nova Scotia, Canada).\nAll "
     U"rights reserved.",
     BSD3},
    {U"giflib", U"The GIFLIB distribution is Copyright (c) 1997 Eric S. Raymond", MIT},
    {U"HarfBuzz",
     U"Copyright (c) 2010-2022 Google, Inc.\nCopyright (c) 2015-2020 Ebrahim Byagowi\nCopyright (c) 2019,2020 "
     U"Facebook, Inc.\nCopyright (c) 2012,2015 Mozilla Foundation\nCopyright (c) 2011 Codethink Limited\nCopyright "
     U"(c) 2008,2010 Nokia Corporation and/or its subsidiary(-ies)\nCopyright (c) 2009 Keith Stribley\nCopyright "
     U"(c) 2011 Martin Hosken and SIL International\nCopyright (c) 2007 Chris Wilson\nCopyright (c) 2005,2006,2020,"
     U"2021,2022,2023 Behdad Esfahbod\nCopyright (c) 2004,2007,2008,2009,2010,2013,2021,2022,2023 Red Hat, Inc.\n"
     U"Copyright (c) 1998-2005 David Turner and Werner Lemberg\nCopyright (c) 2016 Igalia S.L.\nCopyright (c) 2022 "
     U"Matthias Clasen\nCopyright (c) 2018,2021 Khaled Hosny\nCopyright (c) 2018,2019,2020 Adobe, Inc\nCopyright "
     U"(c) 2013-2015 Alexei Podtelezhnikov",
     OldMIT},
    {U"hopscotch-map", U"Copyright (c) 2016 Thibaut Goetghebuer-Planchon <tessil@gmx.com>", MIT},
    {U"kld-intersections", U"Copyright (c) 2013, Kevin Lindsey\nAll rights reserved.", BSD3},
    {U"JUMAN++", U"Copyright (c) 2016-2019 Kurohashi-Kawahara Lab, Kyoto University", Apache2},
    {U"kld-polynomial", U"Copyright (c) 2013, Kevin Lindsey\nAll rights reserved.", BSD3},
    {U"lbpcascade animeface", U"Copyright (c) 2011 nagadomi@nurs.or.jp", MIT},
    {U"libjpeg", U"", U"This software is based in part on the work of the Independent JPEG Group."},
    {U"libjpeg-turbo",
     U"Copyright (C)2009-2023 D. R. Commander. All Rights Reserved.\nCopyright (C)2015 Viktor Szathmary. All Rights "
     U"Reserved.",
     BSD3},
    {U"libogg", U"Copyright (c) 2002, Xiph.org Foundation", BSD3},
    {U"libpng",
     U"Copyright (c) 1995-2023 The PNG Reference Library Authors.\nCopyright (c) 2018-2023 Cosmin Truta.\n"
     U"Copyright (c) 2000-2002, 2004, 2006-2018 Glenn Randers-Pehrson.\nCopyright (c) 1996-1997 Andreas Dilger.\n"
     U"Copyright (c) 1995-1996 Guy Eric Schalnat, Group 42, Inc.",
     Libpng},
    {U"libsvm", U"Copyright (c) 2000-2019 Chih-Chung Chang and Chih-Jen Lin\nAll rights reserved.", BSD3},
    {U"libvorbis", U"Copyright (c) 2002-2020 Xiph.org Foundation", BSD3},
    {U"libwebp", U"Copyright (c) 2010, Google Inc. All rights reserved.", BSD3},
    {U"LineSegmentIntersection", U"Copyright (c) The LineSegmentIntersection Authors", MIT},
    {U"miniutf", U"Copyright (c) 2013 Dropbox, Inc.", MIT},
    {U"minizip",
     U"Copyright (C) 1998-2010 Gilles Vollant (minizip)\nModifications for Zip64 support\nCopyright (C) 2009-2010 "
     U"Mathias Svensson",
     Zlib},
    {U"msdfgen", U"Copyright (c) 2016 - 2023 Viktor Chlumsky", MIT},
    {U"msinttypes r29", U"Copyright (c) 2006-2013 Alexander Chemeris\nAll rights reserved.", BSD3},
    {U"muparser", U"Copyright (C) 2004 - 2022 Ingo Berg\nAll rights reserved.", BSD2},
    {U"nanoflann",
     U"Copyright 2008-2009 Marius Muja, David G. Lowe. All rights reserved.\nCopyright 2011-2022 Jose Luis Blanco. "
     U"All rights reserved.",
     BSD2},
    {U"Noto Fonts", U"", U"This Font Software is licensed under the SIL Open Font License, Version 1.1."},
    {U"OpenCV",
     U"Copyright (C) 2000-2022, Intel Corporation, all rights reserved.\nCopyright (C) 2009-2011, Willow Garage "
     U"Inc., all rights reserved.\nCopyright (C) 2009-2016, NVIDIA Corporation, all rights reserved.\nCopyright (C) "
     U"2010-2013, Advanced Micro Devices, Inc., all rights reserved.\nCopyright (C) 2015-2023, OpenCV Foundation, "
     U"all rights reserved.\nCopyright (C) 2008-2016, Itseez Inc., all rights reserved.\nCopyright (C) 2019-2023, "
     U"Xperience AI, all rights reserved.\nCopyright (C) 2019-2022, Shenzhen Institute of Artificial Intelligence "
     U"and Robotics for Society, all rights reserved.\nCopyright (C) 2022-2023, Southern University of Science And "
     U"Technology, all rights reserved.",
     Apache2},
    {U"par_shapes", U"Copyright (c) 2019 Philip Rideout", MIT},
    {U"pffft",
     U"Copyright (c) 2013 Julien Pommier ( pommier@modartt.com )\nCopyright (c) 2004 the University Corporation for "
     U"Atmospheric Research (\"UCAR\"). All rights reserved.",
     Fftpack},
    {U"QRCode", U"Copyright (c) Project Nayuki. (MIT License)", MIT},
    {U"quirc", U"Copyright (C) 2010-2012 Daniel Beer <dlbeer@gmail.com>", ISC},
    {U"RapidJSON", U"Copyright (C) 2015 THL A29 Limited, a Tencent company, and Milo Yip.", MIT},
    {U"Recast & Detour", U"Copyright (c) 2009 Mikko Mononen memon@inside.org", Zlib},
    {U"rectpack2D", U"Copyright (c) 2022 Patryk Czachurski", MIT},
    {U"serial", U"Copyright (c) 2012 William Woodall, John Harrison", MIT},
    {U"SFMT",
     U"Copyright (c) 2006,2007 Mutsuo Saito, Makoto Matsumoto and Hiroshima University.\nCopyright (c) 2012 Mutsuo "
     U"Saito, Makoto Matsumoto, Hiroshima University and The University of Tokyo.\nAll rights reserved.",
     BSD3},
    {U"Simple DirectMedia Layer", U"Copyright (C) 1997-2023 Sam Lantinga <slouken@libsdl.org>", Zlib},
    {U"TinySoundFont",
     U"Copyright (C) 2017-2018 Bernhard Schelling (Based on SFZero, Copyright (C) 2012 Steve Folta)", MIT},
    {U"TinyXML-2", U"Original code by Lee Thomason (www.grinninglizard.com)", Zlib},
    {U"WinToast", U"Copyright (C) 2016-2019 Mohammed Boujemaoui <mohabouje@gmail.com>", MIT},
    {U"xxHash", U"Copyright (c) 2012-2021 Yann Collet\nAll rights reserved.", BSD2},
    {U"zlib", U"Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler", Zlib},
    {U"Zstandard", U"Copyright (c) Meta Platforms, Inc. and affiliates. All rights reserved.", BSD3},
    // This build also links the libraries below, which the original list does not name; their
    // notices follow the 59 so that the page covers everything the program is built from.
    {U"LZ4", U"Copyright (c) 2011-2020, Yann Collet.\nAll rights reserved.", BSD2},
    {U"Boost", U"Copyright (c) Boost project contributors", Boost},
    {U"glslang",
     U"Copyright (C) 2002-2005 3Dlabs Inc. Ltd.\nCopyright (C) 2002 NVIDIA Corporation\nCopyright (C) 2002-2010 The "
     U"ANGLE Project Authors\nCopyright (C) 2012-2015 LunarG, Inc.\nCopyright (C) 2015-2016 Google, Inc.\nCopyright "
     U"(C) 2017 ARM Limited.\nCopyright (c) 2013-2016 The Khronos Group Inc.\nAll rights reserved.",
     BSD3},
    {U"SPIRV-Cross",
     U"Copyright (c) 2014-2020 The Khronos Group Inc.\nCopyright (c) 2016-2021 Google Inc.\nCopyright (c) 2015-2021 "
     U"Arm Limited\nCopyright (c) 2019-2021 Hans-Kristian Arntzen\nCopyright (c) 2018-2021 Bradley Austin Davis\n"
     U"Copyright (c) 2016-2021 The Brenwill Workshop Ltd.\nCopyright (c) 2016-2021 Robert Konrad",
     Apache2},
    {U"kissfft", U"Copyright (c) 2003-2022, Mark Borgerding. All rights reserved.", BSD3},
    // Libraries the program links or loads at run time from the system, and the fonts it opens.
    // The GPL ones (espeak-ng, faad2, and FluidSynth's readline) govern the terms of a distributed
    // player: see the README.
    {U"espeak-ng",
     U"Copyright (C) 2005-2014 Jonathan Duddington\nCopyright (C) 2015-2018 Reece H. Dunn\nand the espeak-ng "
     U"contributors",
     GPL3Plus},
    {U"pcaudiolib", U"Copyright (C) 2016 Reece H. Dunn", GPL3Plus},
    {U"sonic", U"Copyright 2010 Bill Cox", Apache2},
    {U"FAAD2", U"Copyright (C) 2003-2005 M. Bakker, Nero AG, http://www.nero.com", GPL2Plus},
    {U"mpg123", U"Copyright (c) 1995-2023 by Michael Hipp and others, free software under the terms of the LGPL v2.1",
     LGPL21Plus},
    {U"FluidSynth",
     U"Copyright (C) 2003-2023 Peter Hanappe, Tom Moebert and others.\nLoaded at first use of the soundfont "
     U"synthesiser, not linked.",
     LGPL21Plus},
    {U"libinstpatch", U"Copyright (C) 1999-2014 Element Green", LGPL21Plus},
    {U"JACK", U"Copyright (C) 2001-2023 Paul Davis, Stephane Letz, Jack O'Quinn, and others", LGPL21Plus},
    {U"libsndfile", U"Copyright (C) 1999-2023 Erik de Castro Lopo and others", LGPL21Plus},
    {U"libsamplerate", U"Copyright (c) 2002-2021, Erik de Castro Lopo. All rights reserved.", BSD2},
    {U"FLAC", U"Copyright (C) 2000-2009 Josh Coalson\nCopyright (C) 2011-2023 Xiph.Org Foundation", BSD3},
    {U"Opus",
     U"Copyright 2001-2023 Xiph.Org, Skype Limited, Octasic, Jean-Marc Valin, Timothy B. Terriberry, CSIRO, "
     U"Gregory Maxwell, Mark Borgerding, Erik de Castro Lopo",
     BSD3},
    {U"LAME", U"Copyright (c) 1999-2017 The LAME Project", LGPL2Plus},
    {U"GNU Readline", U"Copyright (C) 1987-2022 Free Software Foundation, Inc.", GPL3Plus},
    {U"ncurses", U"Copyright 2018-2022 Thomas E. Dickey\nCopyright 1998-2017 Free Software Foundation, Inc.", X11},
    {U"Berkeley DB", U"Copyright (c) 1990, 2011 Oracle and/or its affiliates. All rights reserved.",
     U"The Sleepycat License: redistribution and use in source and binary forms, with or without modification, are "
     U"permitted provided that redistributions in any form are accompanied by information on how to obtain complete "
     U"source code for the DB software and any accompanying software that uses the DB software."},
    {U"libnotify", U"Copyright (C) 2004-2006 Christian Hammond, Mike Hearn", LGPL21Plus},
    {U"GLib", U"Copyright (C) 1995-2023 The GLib authors", LGPL21Plus},
    {U"GTK", U"Copyright (C) 1995-2023 The GTK Team and others.\nLoaded when a file dialog is first shown, not linked.",
     LGPL21Plus},
    {U"GDK-PixBuf", U"Copyright (C) 1999-2023 The GDK-PixBuf authors", LGPL21Plus},
    {U"Pango", U"Copyright (C) 1999-2023 Red Hat Software and the Pango authors", LGPL2Plus},
    {U"cairo", U"Copyright (C) 2002-2023 University of Southern California, Red Hat, Inc. and others",
     U"cairo is free software and is available to be redistributed and/or modified under the terms of either the GNU "
     U"Lesser General Public License (LGPL) version 2.1 or the Mozilla Public License (MPL) version 1.1."},
    {U"pixman", U"Copyright 1987, 1988, 1989, 1998 The Open Group and others", X11},
    {U"ATK and AT-SPI", U"Copyright (C) 2001-2023 Sun Microsystems Inc., Novell, Inc., The GNOME Foundation",
     LGPL21Plus},
    {U"libepoxy", U"Copyright 2013-2014 Intel Corporation", X11},
    {U"Fontconfig",
     U"Copyright (C) 2000-2007 Keith Packard\nCopyright (C) 2005 Patrick Lam\nCopyright (C) 2009 Roozbeh "
     U"Pournader\nCopyright (C) 2008-2012 Red Hat, Inc. and others",
     OldMIT},
    {U"GNU FriBidi", U"Copyright (C) 2004 Sharif FarsiWeb, Inc.\nCopyright (C) 1999-2000 Dov Grobgeld", LGPL21Plus},
    {U"libthai", U"Copyright (C) 2001-2023 Theppitak Karoonboonyanan and the LibThai authors", LGPL21Plus},
    {U"libdatrie", U"Copyright (C) 2006-2023 Theppitak Karoonboonyanan", LGPL21Plus},
    {U"Graphite", U"Copyright 2010-2023 SIL International",
     U"Graphite2 is licensed under the GNU Lesser General Public License version 2.1 or later, or the Mozilla Public "
     U"License 2.0, at the recipient's choice."},
    {U"libxml2", U"Copyright (C) 1998-2012 Daniel Veillard. All Rights Reserved.", MIT},
    {U"ICU", U"Copyright (C) 2016 and later Unicode, Inc. and others. All Rights Reserved.",
     U"UNICODE LICENSE V3: permission is granted to use, copy, modify and distribute the data files and software, "
     U"provided that this copyright and permission notice appear in all copies. See "
     U"https://www.unicode.org/license.txt"},
    {U"Mesa", U"Copyright (C) 1999-2023 Brian Paul and the Mesa contributors. All Rights Reserved.", X11},
    {U"libglvnd", U"Copyright (c) 2013-2023 NVIDIA Corporation", MIT},
    {U"libdrm", U"Copyright 1999-2023 Precision Insight, Inc., VA Linux Systems, Inc., Intel Corporation and others",
     X11},
    {U"LLVM", U"Copyright (c) 2003-2023 University of Illinois at Urbana-Champaign and the LLVM project",
     U"Licensed under the Apache License v2.0 with LLVM Exceptions. See https://llvm.org/LICENSE.txt"},
    {U"elfutils", U"Copyright (C) 2000-2023 Red Hat, Inc. and the elfutils contributors",
     U"libelf is free software: you can redistribute it and/or modify it under the terms of either the GNU Lesser "
     U"General Public License version 3 or later, or the GNU General Public License version 2 or later."},
    {U"libedit", U"Copyright (c) 1992, 1993 The Regents of the University of California. All rights reserved.",
     BSD3},
    {U"Z3", U"Copyright (c) Microsoft Corporation. All rights reserved.", MIT},
    {U"lm-sensors", U"Copyright (C) 1998-2023 Frodo Looijaard, Jean Delvare and others", LGPL21Plus},
    {U"libpciaccess", U"Copyright (c) 2006-2023 IBM Corporation, Red Hat, Inc. and others", X11},
    {U"Expat", U"Copyright (c) 1998-2000 Thai Open Source Software Center Ltd and Clark Cooper\nCopyright (c) "
               U"2001-2022 Expat maintainers",
     MIT},
    {U"libffi", U"Copyright (c) 1996-2022 Anthony Green, Red Hat, Inc and others.", MIT},
    {U"Wayland", U"Copyright (c) 2008-2023 Kristian Hogsberg, Intel Corporation and others", X11},
    {U"libdecor", U"Copyright (c) 2017-2023 Jonas Adahl, Christian Rauch and others", MIT},
    {U"X.Org libraries", U"Copyright 1985-2023 The Open Group, The XFree86 Project, X.Org Foundation and others", X11},
    {U"libxcb", U"Copyright (C) 2001-2006 Bart Massey, Jamey Sharp, and Josh Triplett. All Rights Reserved.", X11},
    {U"libxkbcommon", U"Copyright 1985-2023 The Open Group, Ran Benita, Daniel Stone and others", X11},
    {U"alsa-lib", U"Copyright (c) 1998-2023 Jaroslav Kysela, Abramo Bagnara, Takashi Iwai and others", LGPL21Plus},
    {U"PulseAudio", U"Copyright (C) 2004-2023 Lennart Poettering, Pierre Ossman and the PulseAudio authors",
     LGPL21Plus},
    {U"libasyncns", U"Copyright 2005-2008 Lennart Poettering", LGPL21Plus},
    {U"D-Bus", U"Copyright (C) 2002-2023 Red Hat, Inc. and others",
     U"D-Bus is licensed to you under your choice of the Academic Free License version 2.1, or the GNU General "
     U"Public License version 2 or later."},
    {U"systemd", U"Copyright (C) 2010-2023 Lennart Poettering and the systemd authors", LGPL21Plus},
    {U"libcap", U"Copyright (c) 1997-8,2007-2023 Andrew G Morgan <morgan@kernel.org>", BSD3},
    {U"Libgcrypt", U"Copyright (C) 1989-2023 Free Software Foundation, Inc. and g10 Code GmbH", LGPL21Plus},
    {U"libgpg-error", U"Copyright (C) 2003-2023 g10 Code GmbH", LGPL21Plus},
    {U"util-linux", U"Copyright (C) 2008-2023 Karel Zak and the util-linux authors", LGPL21Plus},
    {U"libselinux", U"", U"This library (libselinux) is public domain software, i.e. not copyrighted."},
    {U"PCRE2", U"Copyright (c) 1997-2022 University of Cambridge\nCopyright (c) 2009-2022 Zoltan Herczeg", BSD3},
    {U"XZ Utils", U"", U"liblzma has been put into the public domain."},
    {U"Brotli", U"Copyright (c) 2009, 2010, 2013-2016 by the Brotli Authors.", MIT},
    {U"libbsd", U"Copyright (c) 2004-2023 Guillem Jover and the University of California", BSD3},
    {U"libmd", U"Copyright (c) 2009-2023 Guillem Jover and others", BSD3},
    {U"LAPACK and BLAS",
     U"Copyright (c) 1992-2023 The University of Tennessee and The University of Tennessee Research Foundation. All "
     U"rights reserved.",
     BSD3},
    {U"oneTBB", U"Copyright (c) 2005-2023 Intel Corporation", Apache2},
    {U"Protocol Buffers", U"Copyright 2008 Google Inc. All rights reserved.", BSD3},
    {U"GCC runtime libraries", U"Copyright (C) 1987-2023 Free Software Foundation, Inc.", GCCRuntime},
    {U"libquadmath", U"Copyright (C) 2010-2023 Free Software Foundation, Inc.", LGPL21Plus},
    {U"GNU C Library", U"Copyright (C) 1991-2023 Free Software Foundation, Inc.", LGPL21Plus},
    {U"M+ FONTS", U"Copyright 2002-2022 The M+ FONTS Project Authors", OFL},
    {U"Noto Color Emoji", U"Copyright 2013-2017 Google Inc.\nArjen Nienhuis", OFL},
    // The General MIDI soundfont the synthesiser opens from the system (default-GM.sf2).
    {U"Fluid (R3) General MIDI SoundFont", U"Copyright (c) 2000-2002, 2008 Frank Wen\nCopyright (c) 2008 Toby Smithe",
     MIT},
};

// The framework's 59, the 5 libraries this build adds, and what the program loads from the system.
static_assert(std::size(Entries) == 59 + 5 + 72);

} // namespace

const Array<LicenseInfo>& BuiltinLicenses() {
    static const Array<LicenseInfo> licenses = [] {
        Array<LicenseInfo> list;
        list.reserve(std::size(Entries));
        for (const Entry& entry : Entries) list.push_back({entry.title, entry.copyright, entry.text});
        return list;
    }();
    return licenses;
}

} // namespace hvn::detail
