/*
 * Compile checks its arguments, runs glslang over the HLSL under one process-wide lock, and hands
 * the SPIR-V to Translate. Translate gives blocks, samplers, inputs and outputs fixed names
 * through SPIRV-Cross and records the resource names with their slots in a ShaderBlob, so a user
 * of the blob can look them up in the GLSL by name. The two stages are compiled apart and meet
 * only through the location numbers in their varying names. Parse, link and translation failures
 * come back as a result code, with the text in messages.
 */
#include "sys/d3dcompiler/compiler.hpp"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_glsl.hpp>

#include <cctype>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "sys/d3d11/shader_blob.hpp"
#include "sys/d3dcompiler/y_flip.hpp"

namespace hvn::sys::d3dcompiler {

namespace {

using d3d11::ShaderBlob;
using d3d11::ShaderStage;

std::mutex g_compileMutex;  // glslang's process state and pool allocator are not thread-safe

// Writes stage only on success. The length test comes first because target[2] and substr(3) rely
// on it. For "ps_5_0" the model is "5_0"; the whole remainder is compared, so "vs_4_0_level_9_1"
// is refused.
bool ParseTarget(std::string_view target, ShaderStage& stage) {
    if (target.size() < 6 || target[2] != '_') return false;
    const std::string_view model = target.substr(3);
    if (model != "4_0" && model != "4_1" && model != "5_0") return false;
    if (target.substr(0, 2) == "vs") stage = ShaderStage::Vertex;
    else if (target.substr(0, 2) == "ps") stage = ShaderStage::Pixel;
    else return false;
    return true;
}

// "TEXCOORD3" -> ("TEXCOORD", 3); names are upper-cased as Direct3D matches them.
void SplitSemantic(const std::string& semantic, std::string& name, uint32_t& index) {
    size_t end = semantic.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(semantic[end - 1]))) --end;
    name = semantic.substr(0, end);
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    // No trailing digits means index 0, so "POSITION" and "POSITION0" give the same pair. A number
    // too large for stoul throws, which Compile's catch turns into kFail.
    index = end < semantic.size() ? uint32_t(std::stoul(semantic.substr(end))) : 0;
}

bool HasWarning(const std::string& log) {
    return log.find("WARNING") != std::string::npos;
}

// SPIR-V -> GLSL 330 with the layer's naming: varyings by location (Mesa links by name),
// cbuffers flattened to vec4 arrays named by stage and register, combined samplers named by their
// texture and sampler registers, and y flipped in clip space through hvn_YFlip.
ShaderBlob Translate(std::vector<uint32_t> spirv, ShaderStage stage) {
    spirv_cross::CompilerGLSL glsl(std::move(spirv));
    spirv_cross::CompilerGLSL::Options options;
    options.version = 330;
    options.es = false;
    // Without this extension the GLSL carries no binding layouts, so the slots must travel in the
    // blob beside the names.
    options.enable_420pack_extension = false;
    options.separate_shader_objects = false;
    options.vertex.fixup_clipspace = stage == ShaderStage::Vertex;  // Direct3D depth 0..1 -> GL -1..1
    glsl.set_common_options(options);

    ShaderBlob blob;
    blob.stage = stage;
    const std::string prefix = stage == ShaderStage::Vertex ? "hvn_vs_" : "hvn_ps_";
    const spirv_cross::ShaderResources resources = glsl.get_shader_resources();

    for (const spirv_cross::Resource& ub : resources.uniform_buffers) {
        const uint32_t slot = glsl.get_decoration(ub.id, spv::DecorationBinding);
        const size_t bytes = glsl.get_declared_struct_size(glsl.get_type(ub.base_type_id));
        const std::string name = prefix + "cb" + std::to_string(slot);
        glsl.set_name(ub.id, name);
        glsl.set_name(ub.base_type_id, name);  // a flattened block takes its type's name
        glsl.flatten_buffer_block(ub.id);
        // The size is rounded up to whole vec4 registers: 20 bytes give (20 + 15) / 16 = 2, and 64
        // bytes give 4.
        blob.constantBuffers.push_back({name, slot, uint32_t((bytes + 15) / 16)});
    }

    // Must run before the combining step, which pairs textures fetched without a sampler with this
    // dummy. The id is 0 when the shader has no such fetch.
    const spirv_cross::VariableID dummy = glsl.build_dummy_sampler_for_combined_images();
    glsl.build_combined_image_samplers();
    for (const spirv_cross::CombinedImageSampler& c : glsl.get_combined_image_samplers()) {
        const uint32_t textureSlot = glsl.get_decoration(c.image_id, spv::DecorationBinding);
        const bool loadOnly = dummy != 0 && c.sampler_id == dummy;
        const uint32_t samplerSlot = loadOnly ? d3d11::kNoSamplerSlot : glsl.get_decoration(c.sampler_id, spv::DecorationBinding);
        // In a pixel shader, texture 1 with sampler 0 becomes "hvn_ps_t1_s0", and a texture that
        // is only loaded becomes "hvn_ps_t1". A texture used with two samplers yields two entries
        // with distinct names.
        const std::string name = prefix + "t" + std::to_string(textureSlot) + (loadOnly ? "" : "_s" + std::to_string(samplerSlot));
        glsl.set_name(c.combined_id, name);
        blob.textures.push_back({name, textureSlot, samplerSlot});
    }

    for (const spirv_cross::Resource& in : resources.stage_inputs) {
        const uint32_t location = glsl.get_decoration(in.id, spv::DecorationLocation);
        if (stage == ShaderStage::Vertex) {
            ShaderBlob::Input input;
            SplitSemantic(glsl.get_decoration_string(in.id, spv::DecorationUserSemantic), input.semanticName, input.semanticIndex);
            input.location = location;
            blob.inputs.push_back(std::move(input));
            glsl.set_name(in.id, "hvn_in" + std::to_string(location));
        } else {
            glsl.set_name(in.id, "hvn_var" + std::to_string(location));
        }
    }
    for (const spirv_cross::Resource& out : resources.stage_outputs) {
        const uint32_t location = glsl.get_decoration(out.id, spv::DecorationLocation);
        // A vertex output at location 2 and a pixel input at location 2 both become "hvn_var2",
        // which is what joins the stages at link time.
        glsl.set_name(out.id, (stage == ShaderStage::Vertex ? "hvn_var" : "hvn_out") + std::to_string(location));
    }

    // Names must all be set by now, since this call writes the text. The flip is then added by
    // editing that text.
    std::string source = glsl.compile();
    if (stage == ShaderStage::Vertex && !detail::AddYFlip(source)) throw std::runtime_error("no main function in the GLSL");
    blob.glsl = std::move(source);
    return blob;
}

} // namespace

d3d11::Result Compile(const void* source, size_t size, const char* sourceName, const char* entryPoint, const char* target,
                      uint32_t flags1, std::vector<uint8_t>* code, std::string* messages) {
    if (messages) messages->clear();
    if (code) code->clear();
    ShaderStage stage{};
    // ParseTarget stands last so that a null target never reaches its string_view parameter. Both
    // outputs were cleared above, so a refused call leaves no stale bytecode.
    if (!source || !entryPoint || !target || !code || !ParseTarget(target, stage)) {
        if (messages) *messages = std::string("unsupported target ") + (target ? target : "(none)");
        return d3d11::kInvalidArg;
    }
    static std::once_flag s_init;
    std::call_once(s_init, [] { glslang::InitializeProcess(); });
    std::lock_guard lock(g_compileMutex);

    const EShLanguage language = stage == ShaderStage::Vertex ? EShLangVertex : EShLangFragment;
    glslang::TShader shader(language);
    const char* text = static_cast<const char*>(source);
    // The length is passed explicitly, so the source needs no terminating null.
    const int length = int(size);
    const char* name = sourceName && *sourceName ? sourceName : "<source>";
    shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
    shader.setEntryPoint(entryPoint);
    shader.setSourceEntryPoint(entryPoint);
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientOpenGL, 100);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();  // keeps the semantics as decorations
    shader.setHlslIoMapping(true);
    // Locations and bindings the source leaves out are assigned during mapIO. Translate builds its
    // names and slots from these decorations, so it depends on both settings.
    shader.setAutoMapLocations(true);
    shader.setAutoMapBindings(true);
    const auto rules = EShMessages(EShMsgSpvRules | EShMsgReadHlsl | EShMsgHlslOffsets);

    std::string log;
    const bool parsed = shader.parse(GetDefaultResources(), 100, false, rules);
    log += shader.getInfoLog();
    bool ok = parsed;
    // Declared after shader so that it is destroyed first: glslang requires a shader to outlive
    // the program it was added to.
    glslang::TProgram program;
    if (ok) {
        program.addShader(&shader);
        ok = program.link(rules) && program.mapIO();
        log += program.getInfoLog();
    }
    // Tested only after linking, so that warnings from both parsing and linking count. The log is
    // handed over before the failure return, so the caller sees the warning that caused it, and a
    // successful compile still reports its warnings.
    if (ok && (flags1 & kCompileWarningsAreErrors) && HasWarning(log)) ok = false;
    if (messages) *messages = log;
    if (!ok) return d3d11::kFail;

    std::vector<uint32_t> spirv;
    spv::SpvBuildLogger spvLog;
    // The intermediate belongs to program, which must stay alive through this call.
    glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &spvLog);
    // SPIRV-Cross reports unsupported input by throwing, and Translate throws as well when no main
    // is found. *code is assigned only once the whole blob exists, so it stays empty on failure.
    try {
        *code = d3d11::WriteShaderBlob(Translate(std::move(spirv), stage));
    } catch (const std::exception& e) {
        if (messages) *messages += std::string(name) + ": translation to GLSL failed: " + e.what() + "\n";
        return d3d11::kFail;
    }
    return d3d11::kOk;
}

} // namespace hvn::sys::d3dcompiler
