#include "draw.h"

#include "state.h"

// The intro's frame: the panel background, the intro picture on the
// playfield with its ground strip, Pim, and the skip hint.
void draw()
{
    text_color = makecol(200, 200, 200);
    clear_to_color(back_buffer, makecol(32, 64, 128));
    stretch_blit(hudbg_bmp, back_buffer, 0, 0, hudbg_bmp->w, hudbg_bmp->h, 0, 0, SCREEN_W, SCREEN_H);
    stretch_blit(bg_bmp, back_buffer, 0, 0, bg_bmp->w, bg_bmp->h, 120, 40, 400, 400);
    if (intro_screen) {
        stretch_blit(intro_bmp, back_buffer, 0, 0, intro_bmp->w, intro_bmp->h, 120, 40, 400, 400);
        stretch_blit(ground_strip_bmp, back_buffer, 0, 0, ground_strip_bmp->w, ground_strip_bmp->h,
                     120, 400, 400, 40);
    }
    BITMAP* pim = player_bmp[walk_frame ? 1 : 0];
    if (facing == 1)
        draw_sprite_h_flip(back_buffer, pim, 120 + 4 * player_x, 40 + 4 * player_y);
    else
        draw_sprite(back_buffer, pim, 120 + 4 * player_x, 40 + 4 * player_y);
    if (intro_screen)
        textprintf_centre_ex(back_buffer, game_font, 320, 460, text_color, -1,
                             "PRESS [SPACE] TO SKIP");
}
