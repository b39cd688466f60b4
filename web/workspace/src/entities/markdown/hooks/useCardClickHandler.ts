// Card titles inside answers ("data-action" = "cardTitleClick") carry their paper as JSON in
// "data-metadata". Their clicks are stopped before any other handler: the workspace has no page that
// opens a card's file from an answer, so the click must not follow anything the markup says.
import { useEffect } from 'react';

let mounted = 0;

function onCardClick(event: MouseEvent): void {
  const target = event.target instanceof Element ? event.target : null;
  if (target?.getAttribute('data-action') !== 'cardTitleClick') return;
  event.preventDefault();
  event.stopPropagation();
  try {
    JSON.parse(target.getAttribute('data-metadata') ?? '');
  } catch (error) {
    console.error('Failed to parse metadata:', error);
  }
}

/** One capturing listener for all mounted renderers. */
export function useCardClickHandler(): void {
  useEffect(() => {
    if (mounted === 0) document.addEventListener('click', onCardClick, true);
    mounted += 1;
    return () => {
      mounted -= 1;
      if (mounted === 0) document.removeEventListener('click', onCardClick, true);
    };
  }, []);
}
