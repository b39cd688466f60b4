// The profile dialog: basic information and how to have the account deleted.
import { IdcardOutlined, UserOutlined } from '@ant-design/icons';
import { useState } from 'react';
import { Trans, useTranslation } from 'react-i18next';

import { Modal } from '../../components/Modal';
import { getCurrentBrandConfig } from '@tessarka/common/brand';
import { userActions, userSelectors } from '../../entities/user';
import { useAppDispatch, useAppSelector } from '../../store/hooks';
import { useNarrow } from '@tessarka/common/narrow';
import { AvatarImage } from './AvatarImage';
import { AvatarNameField, profileDisplayName } from './AvatarNameField';

export function BaseInfo() {
  const { t } = useTranslation();
  const user = useAppSelector(userSelectors.user);
  const [renamedEmail, setRenamedEmail] = useState('');
  const global = getCurrentBrandConfig().region === 'global';
  return (
    <div className="my-profile__rows" style={{ display: 'flex', flexDirection: 'column', gap: 16 }}>
      <AvatarNameField onChangeEmail={setRenamedEmail} />
      {global && (
        <div className="profile-row">
          <span className="profile-row__label">{t('userMenu.profile.emailLable')}</span>
          <span>{(typeof user?.email === 'string' && user.email) || renamedEmail || '-'}</span>
        </div>
      )}
      <div className="profile-row">
        <span className="profile-row__label">{t('userMenu.profile.policyLable')}</span>
        <a href="/privacy-policy" target="_blank" rel="noopener noreferrer">
          {t('common.privacyPolicy')}
        </a>
        <a href="/terms-of-service" target="_blank" rel="noopener noreferrer">
          {t('common.termsOfService')}
        </a>
      </div>
    </div>
  );
}

export function AccountSettings() {
  const email = getCurrentBrandConfig().supportEmail;
  return (
    <p className="account-settings">
      <Trans i18nKey="userMenu.profile.deleteAccountDescription" values={{ email, productName: 'Tessarka' }} components={[<a key="mail" href={`mailto:${email}`} />]} />
    </p>
  );
}

type ProfileTab = 'baseInfo' | 'accountSettings';

export function MyProfile() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const open = useAppSelector(userSelectors.showProfile);
  const user = useAppSelector(userSelectors.user);
  const avatar = useAppSelector(userSelectors.userAvatar);
  const narrow = useNarrow();
  const [tab, setTab] = useState<ProfileTab>('baseInfo');
  const title = tab === 'accountSettings' ? t('userMenu.profile.accountSettingsTitle') : t('userMenu.profile.baseInfoTitle');
  // Deleting an account is asked for by e-mail: without a support address in the build the tab
  // would hold nothing, so it is not offered.
  const canAskDeletion = getCurrentBrandConfig().supportEmail.trim() !== '';
  const tabs: { key: ProfileTab; icon: JSX.Element; label: string }[] = [
    { key: 'baseInfo', icon: <IdcardOutlined />, label: t('userMenu.profile.menuBaseInfo') },
    ...(canAskDeletion ? [{ key: 'accountSettings' as const, icon: <UserOutlined />, label: t('userMenu.profile.menAccount') }] : []),
  ];
  return (
    <Modal
      open={open}
      title={title}
      width={670}
      styles={{ body: narrow ? undefined : { height: 450 } }}
      footer={null}
      destroyOnClose
      closable={{ 'aria-label': t('common.close') }}
      onCancel={() => dispatch(userActions.hideProfile())}
    >
      <div className="my-profile" style={narrow ? { flexDirection: 'column' } : undefined}>
        <div className="my-profile__side">
          {narrow ? (
            <AvatarNameField />
          ) : (
            <>
              <AvatarImage src={avatar} style={{ width: 64, height: 64 }} />
              <div>{profileDisplayName(user)}</div>
            </>
          )}
          <div role="tablist" style={{ width: '100%' }}>
            {tabs.map((entry) => (
              <button
                key={entry.key}
                type="button"
                role="tab"
                aria-selected={tab === entry.key}
                className={`my-profile__tab${tab === entry.key ? ' is-selected' : ''}`}
                onClick={() => setTab(entry.key)}
              >
                {entry.icon} {entry.label}
              </button>
            ))}
          </div>
        </div>
        <div className="my-profile__main">
          <h3 style={{ margin: 0 }}>{title}</h3>
          {tab === 'baseInfo' ? <BaseInfo /> : <AccountSettings />}
        </div>
      </div>
    </Modal>
  );
}

export default MyProfile;
