/*
 * Checks when renderers share a material and when one gets its own, and where a shader value is
 * read from. The fixture's renderers all point at one material. Asking one for material() gives it
 * a private copy, which its sharedMaterial() then reports. The value tests set properties on a
 * material, on Shader's globals or nowhere, and read back what answers. Globals are static state
 * that outlives a test, so they are cleared afterwards.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshTools.h"
#include "engine/render/Shader.h"

using namespace eng;

namespace {

struct MaterialCopy : ::testing::Test {
    Engine engine;
    MaterialPtr shared = Material::Create("Standard", "Paint");

    MeshRenderer* renderer(const char* name) {
        GameObject* go = engine.CreateObject(name);
        go->AddComponent<MeshFilter>(meshes::Box(Vector3(1.0f)));
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(shared);
        return r;
    }
    void TearDown() override { Shader::ClearGlobals(); }
};

TEST_F(MaterialCopy, MaterialIsCopiedOnFirstWriteAndOnlyOnce) {
    MeshRenderer* a = renderer("a");
    MeshRenderer* b = renderer("b");
    // Set before any copy exists, so the copy starts out grey too; finding grey here again after
    // the red write shows that the write stayed in the copy.
    shared->SetColor(Color(0.5f, 0.5f, 0.5f, 1.0f));

    Material* own = a->material();
    own->SetColor(color::red);
    EXPECT_NE(a->sharedMaterial(), shared);
    EXPECT_EQ(a->material(), own) << "a second call must give the same copy";
    EXPECT_EQ(b->sharedMaterial(), shared);
    EXPECT_EQ(shared->color(), Color(0.5f, 0.5f, 0.5f, 1.0f));
    // SetColor without a name must write the same value that "_Color" reads.
    EXPECT_EQ(own->GetColor("_Color"), color::red);
    EXPECT_EQ(own->shader(), shared->shader());

    // Assigning a material again makes the next write copy again (like a piece taking the
    // level's water material and then raising its own wave).
    a->SetMaterial(shared);
    // SetMaterial has to forget that this renderer already had a copy. Otherwise material() would
    // hand out shared itself and _Height would land there.
    a->material()->SetFloat("_Height", 0.5f);
    EXPECT_FALSE(shared->HasProperty("_Height"));
}

TEST_F(MaterialCopy, ClonesShareTheMaterialUntilTheyWrite) {
    MeshRenderer* a = renderer("a");
    Material* own = a->material();
    GameObject* copy = engine.Instantiate(a->gameObject());
    auto* c = copy->GetComponent<MeshRenderer>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->sharedMaterial().get(), own);
    // The clone holds the same pointer as its source but must not count it as its own copy, or
    // this write would show up in own.
    c->material()->SetFloat("_Visibility", 0.25f);
    EXPECT_NE(c->sharedMaterial().get(), own);
    EXPECT_FALSE(own->HasProperty("_Visibility"));
}

TEST_F(MaterialCopy, EveryMaterialOfARendererGetsItsOwnCopy) {
    MeshRenderer* a = renderer("a");
    MaterialPtr second = Material::Create("Unlit");
    a->SetSharedMaterials({shared, second});
    const auto& mats = a->materials();
    ASSERT_EQ(mats.size(), 2u);
    EXPECT_NE(mats[0], shared);
    EXPECT_NE(mats[1], second);
    EXPECT_EQ(mats[1]->shader()->name(), "Unlit");
}

TEST(MaterialValues, MaterialThenGlobalThenShaderDefault) {
    MaterialPtr water = Material::Create("Water");
    PropertyId id = Shader::PropertyToID("_WaterColor");
    EXPECT_EQ(water->FindValue(id), nullptr) << "the game's global colour must reach the shader";
    ASSERT_NE(water->shader()->FindDefault(id), nullptr);

    Shader::SetGlobalColor("_WaterColor", color::green);
    ASSERT_NE(Shader::FindGlobal(id), nullptr);
    EXPECT_EQ(Shader::GetGlobalColor("_WaterColor"), color::green);
    // FindValue looks at the material's own values alone: it gave null before this write although
    // the shader has a default.
    water->SetColor("_WaterColor", color::blue);
    EXPECT_EQ(*water->FindValue(id), Vector4(color::blue));

    // Unset values read the shader's defaults.
    EXPECT_FLOAT_EQ(water->GetFloat("_Height"), 1.0f);
    EXPECT_FLOAT_EQ(Material::Create("Standard")->GetFloat("_Curve"), 1.0f);
    // A name that neither the material nor its shader knows reads as zero instead of failing.
    EXPECT_FLOAT_EQ(Material::Create("Standard")->GetFloat("_NotAProperty"), 0.0f);
    // This test has no fixture, so no TearDown clears the global for it.
    Shader::ClearGlobals();
    EXPECT_FALSE(Shader::HasGlobal("_WaterColor"));
}

TEST(MaterialValues, UnknownShaderFallsBackAndRenderQueueFollowsShader) {
    MaterialPtr m = Material::Create("No Such Shader");
    EXPECT_EQ(m->shader()->name(), "Standard");
    EXPECT_EQ(m->renderQueue(), RenderQueue::Geometry);
    EXPECT_FALSE(m->isTransparent());
    m->SetRenderQueue(3100);
    EXPECT_TRUE(m->isTransparent());
    // -1 removes the 3100 override, so the shader's queue answers again.
    m->SetRenderQueue(-1);
    EXPECT_EQ(m->renderQueue(), RenderQueue::Geometry);
    m->SetShader(nullptr);  // refused: keeps its shader
    EXPECT_EQ(m->shader()->name(), "Standard");
    EXPECT_TRUE(Material::Create("Unlit Transparent")->isTransparent());
}

TEST(MaterialValues, ACopyIsANewMaterialWithTheSameValues) {
    MaterialPtr m = Material::Create("Standard", "Paint");
    m->SetColor(color::red);
    m->SetRenderQueue(3100);
    Material copy(*m);
    EXPECT_NE(copy.uid(), m->uid()) << "draws are sorted and cached by material";
    EXPECT_EQ(copy.name, "Paint");
    EXPECT_EQ(copy.color(), color::red);
    EXPECT_EQ(copy.renderQueue(), 3100);
    copy.SetColor(color::blue);
    EXPECT_EQ(m->color(), color::red);
}

}  // namespace
