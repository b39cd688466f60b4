// The narrow layout's drawer of recent sessions opens on this window event, which a screen may send.
export const OPEN_NARROW_RECENT_EVENT = 'open-mobile-recent';
