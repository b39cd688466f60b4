// Quick-start cards: while the run is going, the owner's click sends the card's message to the agent.
import { useTranslation } from 'react-i18next';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../../lib/eventBus';
import { FEATURE_CARDS } from '../../workspacePanels';

export function Features({ status, isOwner }: { status: string | null; isOwner: boolean }) {
  const { t } = useTranslation();
  const enabled = status === 'running';
  return (
    <section className="tsr-feature-cards">
      {FEATURE_CARDS.map(({ key, prefix }) => (
        <button
          key={key}
          type="button"
          className="tsr-feature-card"
          disabled={!enabled}
          onClick={() => {
            if (isOwner && enabled) getGlobalEventBus().emit(EVENT_BUS_KEY.sendInspirationMessage, t(`inspiration.detail.overview.${prefix}Message`));
          }}
        >
          <strong>{t(`inspiration.detail.overview.${prefix}Title`)}</strong>
          <small>{t(`inspiration.detail.overview.${prefix}TitleEn`)}</small>
          <span>{t(`inspiration.detail.overview.${prefix}Desc`)}</span>
        </button>
      ))}
    </section>
  );
}
