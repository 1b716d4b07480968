; Bubble surface: four travelling waves displace each vertex along its normal and tilt the
; normal; outputs the film coordinates (t0), the reflection vector (t1) and N.V (t2).
; Inputs: v0 position, v3 normal, v7 texture coordinates, v8 tangent.
vs.1.1

; Wave arguments, one wave per component: u and v factors, clock times speed, phase offset.
mov r1, c16
mul r0, c14, v7.x
mad r0, c15, v7.y, r0
mad r0, r1.x, c13, r0
add r0, r0, c12

; Fractional parts (frc writes two components at a time).
frc r1.xy, r0
frc r2.xy, r0.zwzw
mov r1.zw, r2.xxxy

; Stretch and centre on zero: a = (frac x 1.02 - 0.5) x 2 pi.
mul r1, r1, c10.x
add r1, r1, -c0.y
mul r1, r1, c1.w

; Powers of a.
mul r2, r1, r1
mul r3, r2, r1
mul r4, r3, r2
mul r5, r4, r2
mul r6, r2, r2
mul r7, r6, r2
mul r8, r6, r6

; Sine and cosine series.
mad r9, r3, c2.y, r1
mad r9, r4, c2.z, r9
mad r9, r5, c2.w, r9
mul r10, r2, c3.x
mad r10, r6, c3.y, r10
mad r10, r7, c3.z, r10
mad r10, r8, c3.w, r10
add r10, c0.z, -r10

; Height of the four waves together, and the displaced position (w stays 1).
dp4 r11.x, r9, c11
mov r0, v0
mad r0.xyz, v3, r11.x, r0

; Projected position and the film coordinates.
dp4 oPos.x, r0, c4
dp4 oPos.y, r0, c5
dp4 oPos.z, r0, c6
dp4 oPos.w, r0, c7
mov oT0.xy, v7

; Binormal b = t x n.
mov r2.xyz, v3
mul r1.xyz, v8.yzxw, r2.zxyw
mad r1.xyz, -r2.yzxw, v8.zxyw, r1

; Slopes of the waves along u and v tilt the normal.
mul r3, r10, c11
dp4 r4.x, r3, c14
dp4 r4.y, r3, c15
mul r5.xyz, r1, r4.x
mad r5.xyz, v8, r4.y, r5
mad r2.xyz, r5, -c10.y, r2

; World normal, normalised.
m3x3 r6.xyz, r2, c18
dp3 r6.w, r6, r6
rsq r6.w, r6.w
mul r6.xyz, r6, r6.w

; World position and the normalised view vector toward c8.
m4x3 r7.xyz, r0, c18
add r8.xyz, c8, -r7
dp3 r8.w, r8, r8
rsq r8.w, r8.w
mul r8.xyz, r8, r8.w

; N.V in t2, the reflection R = 2 (N.V) N - V in t1.
dp3 r9, r6, r8
mov oT2, r9
add r9, r9, r9
mad oT1.xyz, r9, r6, -r8
