// State effects of the ES 2.0 records for programs, attribute bindings, generic attribute values,
// vertex-attribute arrays and uniforms.
#include "Es2EffectSupport.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace xqft::es2 {

namespace {

// Find-or-add of a program entry; the entry carries its own name.
SEs2Program& Program(SEs2State& s, uint32_t name)
{
    SEs2Program& p = s.programs[name];
    p.name = name;
    return p;
}

template <class Values>
void SetFloats(std::vector<float>& out, const Values& values)
{
    out.clear();
    for (float v : values)
        out.push_back(v);
}

// Generic attribute values belong to the context, not to the program in use.
SEs2Attribute& GenericValue(SEs2State& s, uint32_t index)
{
    SEs2Attribute& a = s.genericValues[index];
    a.index = index;
    return a;
}

bool SetAttribute(SEs2State& s, uint32_t index, std::initializer_list<float> values)
{
    SEs2Attribute& a = GenericValue(s, index);
    a.components = uint32_t(values.size());
    SetFloats(a.values, values);
    return true;
}

template <class Call, int N>
bool SetAttributeFromPointer(const Call& c, SEs2State& s)
{
    const auto& values = c.template Item<"values">().data;
    SEs2Attribute& a = GenericValue(s, c.template Item<"index">().Value());
    a.components = N;
    a.values.clear();
    for (int i = 0; i < N; ++i)
        a.values.push_back(values.pointer.value != 0 ? values.elements[i].value : 0.0f);
    return true;
}

// The uniform entry a setter writes: the current program's entry of the location.
SEs2Uniform& Uniform(SEs2State& s, int32_t location) { return s.uniforms[s.currentProgram.name][uint32_t(location)]; }

// The array a location's name belongs to and its element there: "u[2]" is element 2 of "u", and
// "u" (or any name not ending in an index) element 0 of itself.
std::pair<std::string_view, uint32_t> ArrayElement(const char* name)
{
    const std::string_view text(name ? name : "");
    const size_t open = text.rfind('[');
    if (text.size() < 3 || text.back() != ']' || open == std::string_view::npos || open + 2 > text.size() - 1)
        return {text, 0};
    uint32_t index = 0;
    for (size_t i = open + 1; i + 1 < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9' || index > 100000)
            return {text, 0};
        index = index * 10 + uint32_t(text[i] - '0');
    }
    return {text.substr(0, open), index};
}

// Locations asked for by other names of one array ("u" and "u[1]") hold the same elements: each
// entry of the program holding an element the setter of `location` set takes its new value, so
// that the entries, sent in any order, end as the calls left the array.
void SetAliasedElements(SEs2State& s, int32_t location)
{
    CObjectTable<SEs2Uniform>* table = s.uniforms.Get(s.currentProgram.name);
    const SEs2Uniform* set = table ? std::as_const(*table).Get(uint32_t(location)) : nullptr;
    if (!set || set->components == 0 || set->name.CStr() == nullptr)
        return;
    const auto [array, first] = ArrayElement(set->name.CStr());
    const size_t width = set->components;
    const size_t count = (set->kind == 0 ? set->ints.size() : set->floats.size()) / width;
    // Looked through as const: a program's uniforms shared with a frame snapshot are copied only
    // where an element changes, not all of them at every setter.
    const CObjectTable<SEs2Uniform>& entries = *table;
    for (int32_t i = 0; i < entries.Count(); ++i) {
        const auto& entry = entries.EntryAt(i);
        const SEs2Uniform& e = entry.record;
        if (entry.key == uint32_t(location) || e.components != set->components || e.kind != set->kind ||
            e.name.CStr() == nullptr)
            continue;
        const auto [other, at] = ArrayElement(e.name.CStr());
        if (other != array)
            continue;
        const size_t held = (e.kind == 0 ? e.ints.size() : e.floats.size()) / width;
        const size_t from = std::max<size_t>(first, at), to = std::min(first + count, at + held);
        if (from >= to)
            continue;
        SEs2Uniform& w = table->At(i);
        for (size_t k = from; k < to; ++k)
            for (size_t c = 0; c < width; ++c) {
                if (w.kind == 0)
                    w.ints[(k - at) * width + c] = set->ints[(k - first) * width + c];
                else
                    w.floats[(k - at) * width + c] = set->floats[(k - first) * width + c];
            }
    }
}

template <class T>
bool SetScalarUniform(SEs2State& s, int32_t location, std::initializer_list<T> values)
{
    if (location == -1)
        return true;
    SEs2Uniform& u = Uniform(s, location);
    u.components = uint32_t(values.size());
    if constexpr (std::is_same_v<T, float>) {
        u.kind = 1;
        u.floats.assign(values.begin(), values.end());
    } else {
        u.kind = 0;
        u.ints.assign(values.begin(), values.end());
    }
    SetAliasedElements(s, location);
    return true;
}

// Vector and matrix setters keep every recorded element the call sets (count x N values), so
// uniform arrays are whole in the state; the recorded array bounds what is kept.
template <class Call, class Values>
bool SetArrayUniform(const Call& c, const Values& v, SEs2State& s, uint32_t kind, uint32_t components)
{
    if (!HasData(c))
        return false;
    const int32_t location = c.template Item<"location">().Value();
    if (location == -1)
        return kind != 2; // a vector setter reports it applied, a matrix setter that it did not
    if (v.ElementCount() == 0)
        return false;
    const int32_t count = c.template Item<"count">().Value();
    const size_t n = std::min<size_t>(size_t(count > 0 ? count : 1) * components, v.ElementCount());
    SEs2Uniform& u = Uniform(s, location);
    u.kind = kind;
    u.components = components;
    if (kind == 0) {
        u.ints.clear();
        for (size_t i = 0; i < n; ++i)
            u.ints.push_back(int32_t(v[i].value));
    } else {
        u.floats.clear();
        for (size_t i = 0; i < n; ++i)
            u.floats.push_back(float(v[i].value));
    }
    SetAliasedElements(s, location);
    return true;
}

// One context fewer has the program in use.
void LeaveProgram(SEs2State& s, uint32_t program)
{
    unsigned int* users = s.programUsers.Get(program);
    if (users && --*users == 0) {
        s.programUsers.Erase(program);
        s.deletedPrograms.Erase(program);
    }
}

} // namespace

// ---- programs ---------------------------------------------------------------------------------

bool Es2Effect(const CEs2_glLinkProgram_v1& c, SEs2State& s)
{
    const uint32_t program = c.Item<"program">().Value();
    SEs2Program& p = Program(s, program);
    p.linked = 1;
    p.linkedVertexSource = ShaderSourceOf(s, p.vertexShader);
    p.linkedFragmentSource = ShaderSourceOf(s, p.fragmentShader);
    s.linkedAttributes[program] = s.boundAttributes[program];
    // A link sets every uniform back to 0 (and may move them): the values set before it are gone.
    // The locations asked for stay known, for the calls that use them without asking again.
    if (CObjectTable<SEs2Uniform>* uniforms = s.uniforms.Get(program))
        for (auto& entry : *uniforms) {
            entry.record.components = 0;
            entry.record.floats.clear();
            entry.record.ints.clear();
        }
    // The program in use runs what it was linked with now.
    if (s.currentProgram.name == program && program != 0 && !s.deleteUsedProgram)
        s.currentProgram = p;
    return true;
}

bool Es2Effect(const CEs2_glUseProgram_v1& c, SEs2State& s)
{
    const uint32_t program = c.Item<"program">().Value();
    const uint32_t old = s.currentProgram.name;
    if (old != program) {
        if (old != 0)
            LeaveProgram(s, old);
        if (program != 0)
            ++s.programUsers[program];
        // A program deleted while in use (here, or by another context) goes once no context uses it,
        // and its shaders and attribute locations with it.
        if (old != 0 && (s.deleteUsedProgram || !s.programs.Contains(old)) && !s.programUsers.Contains(old)) {
            ReleaseShaders(s, s.currentProgram);
            s.linkedAttributes.Erase(old);
        }
    }
    s.deleteUsedProgram = 0;
    s.currentProgram = program != 0 ? Program(s, program) : s.programs[0];
    return true;
}

bool Es2Effect(const CEs2_glDeleteProgram_v1& c, SEs2State& s)
{
    const uint32_t program = c.Item<"program">().Value();
    if (const SEs2Program* p = std::as_const(s.programs).Get(program)) {
        // Other contexts using it go on with the shaders it holds now.
        const unsigned int* users = std::as_const(s.programUsers).Get(program);
        if (users && *users > (s.currentProgram.name == program ? 1u : 0u))
            s.deletedPrograms[program] = *p;
        if (s.currentProgram.name == program && program != 0) {
            // It stays in use, holding the shaders it has now and running its last link, until
            // another program is used.
            s.currentProgram = *p;
        } else if (!s.programUsers.Contains(program)) {
            ReleaseShaders(s, *p);
        }
    }
    // A program in use keeps the attribute locations of its last link, which it runs with, until
    // it goes; so does one another context of the share group uses.
    if (s.currentProgram.name == program)
        s.deleteUsedProgram = 1;
    else if (!s.programUsers.Contains(program))
        s.linkedAttributes.Erase(program);
    s.programs.Erase(program);
    return true;
}

// ---- attributes -------------------------------------------------------------------------------

bool Es2Effect(const CEs2_glBindAttribLocation_v1& c, SEs2State& s)
{
    const uint32_t index = c.Item<"index">().Value();
    SEs2Attribute& a = s.boundAttributes[c.Item<"program">().Value()][index];
    a.name = RecordedName(c.Item<"name">().value);
    a.index = index;
    a.boundByName = 1;
    return true;
}

bool Es2Effect(const CEs2_glVertexAttrib1f_v1& c, SEs2State& s)
{
    return SetAttribute(s, c.Item<"index">().Value(), {c.Item<"x">().Value()});
}
bool Es2Effect(const CEs2_glVertexAttrib2f_v1& c, SEs2State& s)
{
    return SetAttribute(s, c.Item<"index">().Value(), {c.Item<"x">().Value(), c.Item<"y">().Value()});
}
bool Es2Effect(const CEs2_glVertexAttrib3f_v1& c, SEs2State& s)
{
    return SetAttribute(s, c.Item<"index">().Value(),
                        {c.Item<"x">().Value(), c.Item<"y">().Value(), c.Item<"z">().Value()});
}
bool Es2Effect(const CEs2_glVertexAttrib4f_v1& c, SEs2State& s)
{
    return SetAttribute(s, c.Item<"index">().Value(),
                        {c.Item<"x">().Value(), c.Item<"y">().Value(), c.Item<"z">().Value(), c.Item<"w">().Value()});
}
bool Es2Effect(const CEs2_glVertexAttrib1fv_v1& c, SEs2State& s)
{
    return SetAttributeFromPointer<decltype(c), 1>(c, s);
}
bool Es2Effect(const CEs2_glVertexAttrib2fv_v1& c, SEs2State& s)
{
    return SetAttributeFromPointer<decltype(c), 2>(c, s);
}
bool Es2Effect(const CEs2_glVertexAttrib3fv_v1& c, SEs2State& s)
{
    return SetAttributeFromPointer<decltype(c), 3>(c, s);
}
bool Es2Effect(const CEs2_glVertexAttrib4fv_v1& c, SEs2State& s)
{
    return SetAttributeFromPointer<decltype(c), 4>(c, s);
}

bool Es2Effect(const CEs2_glVertexAttribPointer_v1& c, SEs2State& s)
{
    SEs2VertexAttribPointer& p = s.vertexArrays[s.vertexArrayBinding].pointers[c.Item<"index">().Value()];
    MoveBufferBinding(s, p.buffer, s.arrayBufferBinding);
    p.buffer = s.arrayBufferBinding;
    p.normalized = c.Item<"normalized">().Value();
    p.size = c.Item<"size">().Value();
    p.stride = c.Item<"stride">().Value();
    p.type = c.Item<"type">().Value();
    p.pointer = c.Item<"ptr">().Value();
    return true;
}

namespace {
// The switches belong to the bound vertex-array object; the default object's are the state's own.
CObjectTable<unsigned int>& EnabledArrays(SEs2State& s)
{
    return s.vertexArrayBinding == 0 ? s.vertexAttribArrayEnabled : s.vertexArrays[s.vertexArrayBinding].enabled;
}
} // namespace

bool Es2Effect(const CEs2_glEnableVertexAttribArray_v1& c, SEs2State& s)
{
    return EnabledArrays(s)[c.Item<"index">().Value()] = 1, true;
}
bool Es2Effect(const CEs2_glDisableVertexAttribArray_v1& c, SEs2State& s)
{
    return EnabledArrays(s)[c.Item<"index">().Value()] = 0, true;
}

// ---- uniforms ---------------------------------------------------------------------------------

bool Es2Effect(const CEs2_glGetUniformLocation_v1& c, SEs2State& s)
{
    const int32_t location = c.Item<"return">().Value();
    if (location == -1)
        return true;
    const uint32_t program = c.Item<"program">().Value();
    SEs2Uniform& u = s.uniforms[program][uint32_t(location)];
    u.name = HasData(c) ? RecordedName(c.Item<"name">().data) : CXQFTString();
    u.location = location;
    u.program = program;
    return true;
}

#define XQF_UNIFORM_F(N, ...)                                                                            \
    bool Es2Effect(const CEs2_glUniform##N##f_v1& c, SEs2State& s)                                        \
    {                                                                                                     \
        return SetScalarUniform<float>(s, c.Item<"location">().Value(), {__VA_ARGS__});                   \
    }                                                                                                     \
    bool Es2Effect(const CEs2_glUniform##N##i_v1& c, SEs2State& s)                                        \
    {                                                                                                     \
        return SetScalarUniform<int32_t>(s, c.Item<"location">().Value(), {__VA_ARGS__});                 \
    }                                                                                                     \
    bool Es2Effect(const CEs2_glUniform##N##fv_v1& c, SEs2State& s) { return SetArrayUniform(c, c.Item<"v">().data, s, 1, N); } \
    bool Es2Effect(const CEs2_glUniform##N##iv_v1& c, SEs2State& s) { return SetArrayUniform(c, c.Item<"v">().data, s, 0, N); }
XQF_UNIFORM_F(1, c.Item<"x">().Value())
XQF_UNIFORM_F(2, c.Item<"x">().Value(), c.Item<"y">().Value())
XQF_UNIFORM_F(3, c.Item<"x">().Value(), c.Item<"y">().Value(), c.Item<"z">().Value())
XQF_UNIFORM_F(4, c.Item<"x">().Value(), c.Item<"y">().Value(), c.Item<"z">().Value(), c.Item<"w">().Value())
#undef XQF_UNIFORM_F

bool Es2Effect(const CEs2_glUniformMatrix2fv_v1& c, SEs2State& s)
{
    return SetArrayUniform(c, c.Item<"value">().data, s, 2, 4);
}
bool Es2Effect(const CEs2_glUniformMatrix3fv_v1& c, SEs2State& s)
{
    return SetArrayUniform(c, c.Item<"value">().data, s, 2, 9);
}
bool Es2Effect(const CEs2_glUniformMatrix4fv_v1& c, SEs2State& s)
{
    return SetArrayUniform(c, c.Item<"value">().data, s, 2, 16);
}

} // namespace xqft::es2
