// Small 3D objects: the dot torus and the solid box as integer vertex tables, the rotation
// state they share, the rotated and projected coordinate arrays, and the operations that turn,
// project and draw them (dots, or depth-sorted flat triangles).
#pragma once

#include <cstdint>

// VertexList: consecutive 16-bit signed (x, y, z) triples, one per vertex.
using VertexList = const int16_t*;
// FaceList: a 16-bit face count F, then F triples of vertex indices (only their low 8 bits
// count, so a face refers to vertices 0..255).
using FaceList = const int16_t*;

// Room of the coordinate arrays: the most vertices an object may have.
constexpr int maxVertices = 8282;

// The torus: 16 rings of 30 points in the z = 0 plane, 480 vertices, no faces.
constexpr int torusVertexCount = 480;
extern const int16_t* const torusPoints;

// The box: 8 vertex triples and then its FaceList, as one block. faceCount is the count at the
// head of boxFaces and sizes the driver's face work arrays.
constexpr int boxVertexCount = 8;
constexpr int faceCount = 12;
extern const int16_t boxModel[boxVertexCount * 3 + 1 + faceCount * 3];
extern const int16_t* const boxVertices;
extern const int16_t* const boxFaces;

// Rotation in degrees about x, y and z, shared by every object, 0 at start-up. Only grows by the
// increments of rotateObject; never wrapped, never reset.
extern float angleX;
extern float angleY;
extern float angleZ;

// Vertex k of the object rotated last.
extern float rotatedX[maxVertices];
extern float rotatedY[maxVertices];
extern float rotatedZ[maxVertices];

// Vertex k projected: centred on the screen middle by drawDots, in screen columns and rows by
// drawSolid.
extern float projectedX[maxVertices];
extern float projectedY[maxVertices];

// Adds the increments (degrees) to the angles, then writes vertices 0..count-1 rotated to
// rotatedX/Y/Z.
void rotateObject(VertexList vertices, int32_t count, float incX, float incY, float incZ);

// Projects rotated vertices first..end-1 and plots each one that falls on the screen as a pixel.
void drawDots(int32_t first, int32_t end, uint8_t colour, uint8_t* buf);

// Sorts the faces far to near by a one-byte depth key, projects vertices first..end-1 and fills
// every face in colour. Uses the driver's faceCorners, faceOrder and faceDepths, which must hold
// at least the face count of `faces`.
void drawSolid(int32_t first, int32_t end, FaceList faces, uint8_t colour, uint8_t* buf);
