#pragma once
// A texture unit playback can bind textures of its own on and leave as it found it: one that binds
// neither a 2D nor a cube texture. A texture a context binds that another context deleted lives on
// there without a name, and binding the name GL reports for it again would make a new texture in its
// place: work that binds textures of its own goes to a free unit rather than putting a binding back.
#include "HostInt.h"

#include <GLES2/gl2.h>

#include <algorithm>

// Makes such a unit of the current ES 2.0 context active; false, the active unit left as it was,
// when every unit binds one. `gl`: any table XQF_HOST reads ES 2.0 entry points from.
template <class Host>
bool ActivateFreeTextureUnit(Host& gl)
{
    const int32_t active = HostInt(gl, GL_ACTIVE_TEXTURE);
    const int32_t units = std::min<int32_t>(HostInt(gl, GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
    for (int32_t u = 0; u < units; ++u) {
        XQF_HOST(gl, glActiveTexture)(GLenum(GL_TEXTURE0 + u));
        if (HostInt(gl, GL_TEXTURE_BINDING_2D) == 0 && HostInt(gl, GL_TEXTURE_BINDING_CUBE_MAP) == 0)
            return true;
    }
    XQF_HOST(gl, glActiveTexture)(GLenum(active));
    return false;
}
