vs.1.1
; a small vertex shader
def c4, 1, 2, 3, 4
m4x4 oPos, v0, c0
mov oD0, c4
