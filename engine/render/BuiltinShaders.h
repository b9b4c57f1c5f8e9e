/*
 * Declares shader source texts as constant C string pointers with external linkage, so the sources
 * that include the header share the same strings instead of getting copies.
 */
#pragma once

namespace eng::shaders {

extern const char* const kWorldVertexCommon;
extern const char* const kStandardVertex;
extern const char* const kStandardFragment;
extern const char* const kUnlitFragment;
extern const char* const kWaterVertex;
extern const char* const kWaterFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUIVertex;
extern const char* const kUIFragment;

}  // namespace eng::shaders
